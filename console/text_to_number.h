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
  double value = 0.0;        // meaningful only when status is Ok
  bool hasDigits = false;    // at least one digit of a number was found
  std::size_t length = 0;    // characters taken: blanks, number and type mark, if any
};

/// The leading number of `text`: blanks, sign, mantissa, exponent, based forms with "&",
/// and an optional type mark. Whatever follows the number is ignored, and a text without a
/// number reads as 0 with `hasDigits` false.
NumberReading textToNumber(std::string_view text);

}  // namespace kivron
