// Number rendering: the texts of the free format and of the mask fields, for a float. Pure
// functions that never touch the heap (every listing row calls them); writing a text to a
// channel, with its fitting rule and the free format's trailing blank, belongs to console/.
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

/// The 16-significant-digit form of `value`, rounded to nearest with a tie rounded up, read
/// from the exact decimal expansion of the float. Zero and negative zero give zero. `value`
/// is finite.
DecimalForm toDecimalForm(float value);

/// `form` rounded half up to `count` significant digits (count 0 or more); only the first
/// dropped digit decides, and trailing zeros are dropped. A form of `count` digits or fewer
/// comes back unchanged; with `count` 0 the result is "1" one place above the first digit
/// (first digit 5 to 9) or zero. A zero result never has `negative` set.
DecimalForm roundDigits(const DecimalForm& form, int count);

/// A short text with no heap storage; big enough for every rendering of a float.
struct NumberText {
  char chars[48] = {};
  int length = 0;
  std::string_view view() const { return {chars, static_cast<std::size_t>(length)}; }
};

/// Free format: a sign character ("-" or a blank) and the number, seven significant digits,
/// no trailing blank: " 93.5", " .05", " 1.234568E+07", "-33.7".
NumberText renderFree(float value);

/// A parsed mask of digit positions.
struct MaskField {
  int integerPositions = 0;
  bool hasPoint = false;
  int decimalPositions = 0;
  bool grouping = false;
  int width() const { return integerPositions + (hasPoint ? 1 + decimalPositions : 0); }
};

/// The field of `mask`, read from its first "#" up to the first character that does not
/// continue the field. A "," before the point is one more integer position and asks for
/// thousands separators. A mask without "#" gives a field of width 0.
MaskField parseMask(std::string_view mask);

/// The field text of `value` in `mask`, rounded half up to the mask's decimal places: exactly
/// the field width when it fits (" 5.1" in "##.#"); a value too wide for the field carries a
/// leading "%" and the plain number when 1 to 4 positions are missing ("%100.0"), an exponent
/// form when more are ("% 1.0E+06"). Nothing follows the field. The mask is at most 40
/// positions wide, which keeps every text inside NumberText.
NumberText renderMasked(std::string_view mask, float value);
/// The same for a mask already parsed.
NumberText renderMasked(const MaskField& field, float value);

}  // namespace kivron
