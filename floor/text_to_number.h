// Text-to-number conversion: the leading number of an answer text or a catalogue item, as a
// double. It is a pure function: it never prints and never raises; the caller turns a failed
// reading into a FatalError at its own failing point.
#pragma once

#include <cstddef>
#include <string_view>

namespace kivron {

/// How a conversion ended.
enum class NumberStatus {
  Ok,            // `value` holds the number (0 when the text holds none)
  Overflow,      // the magnitude rounds to infinity in double precision
  TypeMismatch,  // a "%" or "&" type mark that the number does not meet
};

/// The outcome of textToNumber.
struct NumberReading {
  NumberStatus status = NumberStatus::Ok;
  double value = 0.0;      // meaningful only when status is Ok (0 otherwise)
  bool hasDigits = false;  // a digit of the mantissa or of a based number was found
  std::size_t length = 0;  // characters taken: blanks, number and type mark, if any
};

/// The leading number of `text`: blanks, sign, mantissa, exponent, based forms with "&",
/// and an optional type mark. Whatever follows the number is ignored, and a text without a
/// number reads as 0 with `hasDigits` false.
///
/// A decimal number is the mantissa's first 18 significant digits, exact as a 64-bit
/// integer, multiplied (exponent above 0) or divided (below 0) in extended precision (a 64-bit
/// significand, floor/extended.h) by the extended value nearest to the power of ten, then rounded
/// to double. A magnitude of 2^1024 - 2^970 or more is Overflow, decided on the extended value
/// before it is rounded; the type mark is examined first, so a "%" or "&" that the number does not
/// meet is TypeMismatch even then.
///
/// `length` counts the leading blanks, the number with the blanks inside it and after it
/// (a decimal number ignores them wherever they stand), and a type mark "#", "!", "%" or "&"
/// when one follows; the character that ended the number is not counted. A based number
/// ends at a blank, which is not counted.
NumberReading textToNumber(std::string_view text);

}  // namespace kivron
