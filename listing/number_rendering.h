// Number rendering: the texts of the free format and of the mask fields, for a float. Pure
// functions that never touch the heap (every listing row calls them); writing a text to a
// channel, with its fitting rule and the free format's trailing blank, belongs to console/.
// Each rendering has an exact path, through the 16-digit decimal form, and a fast path for
// the values and fields a listing holds, which gives the same text from the float's bits
// with integer arithmetic. bench/number_paths_check.cpp compares the two over every float.
#pragma once

#include <cstdint>
#include <optional>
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

/// The exact path of renderFree, through the decimal form; it serves every float.
NumberText renderFreeExact(float value);

/// The fast path of renderFree: the same text, worked out from the float's bits, for a
/// magnitude from 2^-16 up to below 2^24 whose text has no exponent; nothing otherwise.
std::optional<NumberText> renderFreeFast(float value);

/// A parsed mask of digit positions.
struct MaskField {
  int integerPositions = 0;
  bool hasPoint = false;
  int decimalPositions = 0;
  bool grouping = false;
  constexpr int width() const { return integerPositions + (hasPoint ? 1 + decimalPositions : 0); }
};

/// The field of `mask`, read from its first "#" up to the first character that does not
/// continue the field. A "," before the point is one more integer position and asks for
/// thousands separators. A mask without "#" gives a field of width 0. The listings' own masks
/// are parsed when the program is compiled.
constexpr MaskField parseMask(std::string_view mask) {
  MaskField field;
  const std::size_t start = mask.find('#');
  if (start == std::string_view::npos) return field;
  for (std::size_t i = start; i < mask.size(); ++i) {
    const char c = mask[i];
    if (!field.hasPoint && c == '#') {
      ++field.integerPositions;
    } else if (!field.hasPoint && c == ',') {
      ++field.integerPositions;  // the comma's own position belongs to the integer part
      field.grouping = true;
    } else if (!field.hasPoint && c == '.') {
      field.hasPoint = true;
    } else if (field.hasPoint && c == '#') {
      ++field.decimalPositions;
    } else {
      break;
    }
  }
  return field;
}

/// The listing's three fields, one place for every writer that shows its figures as it does:
/// elevations and declinations, azimuths, and slant ranges with thousands separators.
inline constexpr MaskField kAngleField = parseMask("##.#");
inline constexpr MaskField kAzimuthField = parseMask("###.#");
inline constexpr MaskField kRangeField = parseMask("#####,");

/// The field text of `value` in `mask`, rounded half up to the mask's decimal places: exactly
/// the field width when it fits (" 5.1" in "##.#"); a value too wide for the field carries a
/// leading "%" and the plain number when 1 to 4 positions are missing ("%100.0"), an exponent
/// form when more are ("% 1.0E+06"). Nothing follows the field. The mask is at most 40
/// positions wide, which keeps every text inside NumberText.
NumberText renderMasked(std::string_view mask, float value);
/// The same for a mask already parsed.
NumberText renderMasked(const MaskField& field, float value);

/// The listing's three fields: kAngleField, kAzimuthField and kRangeField.
enum class ListingField { Angle, Azimuth, Range };

/// renderMasked's text of one of the listing's fields written at `out`, which has room for
/// NumberText's characters: the text, then bytes the caller writes over or leaves out; gives
/// the text's length.
int writeListingFieldText(ListingField field, float value, char* out);

/// The exact path of renderMasked, through the decimal form; it serves every field.
NumberText renderMaskedExact(const MaskField& field, float value);

/// The fast path of renderMasked: the same text, worked out from the float's bits, for the
/// listing's three fields ("##.#", "###.#", "#####,") and a magnitude below 2^30 that does
/// not need the exponent form; nothing otherwise.
std::optional<NumberText> renderMaskedFast(const MaskField& field, float value);

}  // namespace kivron
