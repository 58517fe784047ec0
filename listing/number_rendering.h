// Number rendering: the texts of the free format and of the mask fields, for a float. Pure
// functions; writing a text to a channel, with its fitting rule, belongs to console/.
#pragma once

#include <cstdint>
#include <string_view>

namespace kivron {

/// The decimal reading of a float: magnitude = digits (as a whole number) x 10^exponent.
/// `digits` holds 1 to 16 decimal digits without leading or trailing zeros; zero is the
/// single digit "0" with exponent 0 and `negative` clear.
struct DecimalForm {
  bool negative = false;
  char digits[17] = {'0', 0};  // NUL-terminated
  int count = 1;               // number of digits in `digits`
  int exponent = 0;
};

/// The 16-significant-digit form of `value`, rounded to nearest with a tie rounded up.
DecimalForm toDecimalForm(float value);

/// `form` rounded half up to `count` significant digits (count 0 or more); only the first
/// dropped digit decides.
DecimalForm roundDigits(const DecimalForm& form, int count);

/// A short text with no heap storage; big enough for every rendering of a float.
struct NumberText {
  char chars[48] = {};
  int length = 0;
  std::string_view view() const { return {chars, static_cast<std::size_t>(length)}; }
};

/// Free format: a sign character ("-" or a blank) and the number, seven significant digits,
/// no trailing blank.
NumberText renderFree(float value);

/// A parsed mask of digit positions.
struct MaskField {
  int integerPositions = 0;
  bool hasPoint = false;
  int decimalPositions = 0;
  bool grouping = false;
  int width() const { return integerPositions + (hasPoint ? 1 + decimalPositions : 0); }
};

MaskField parseMask(std::string_view mask);

/// The field text of `value` in `mask`; a value too wide for the field carries a leading "%".
NumberText renderMasked(std::string_view mask, float value);

}  // namespace kivron
