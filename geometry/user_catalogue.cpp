/*
 * Turns one line of a satellite list into an entry, or into a status that says why there is none.
 * The line is split into two fields, the label is checked before the longitude, and the first
 * check that fails decides the status. The longitude is then brought to degrees west and narrowed
 * to the entry's float. Nothing is kept between calls, and a second function gives the words for
 * each status.
 */
#include "geometry/user_catalogue.h"

#include <cmath>

#include "floor/extended.h"
#include "floor/text_to_number.h"
#include "geometry/csv_record.h"

namespace kivron {
namespace {

constexpr Extended kFullCircle = 360;

// Only `text` is folded, and only A to Z, so `lowerCase` must already be in lower case; other
// bytes must match exactly.
bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
  if (text.size() != lowerCase.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
    if (c != lowerCase[i]) return false;
  }
  return true;
}

}  // namespace

CatalogueLine readCatalogueLine(std::string_view line) {
  if (trimBlanks(line).empty()) return {CatalogueLineStatus::Blank, {}};
  const CsvRecord record = splitCsvRecord(line);
  if (record.status != CsvStatus::Accepted) return {CatalogueLineStatus::Malformed, {}};
  if (record.fields.size() != 2) return {CatalogueLineStatus::FieldCount, {}};
  const std::string_view label = trimBlanks(record.fields[0]);
  std::string_view longitude = trimBlanks(record.fields[1]);
  // Tested on each line, since this function does not know the line's position; the caller must
  // judge whether a header is allowed there.
  if (equalsIgnoringCase(label, "label") && equalsIgnoringCase(longitude, "longitude")) {
    return {CatalogueLineStatus::Header, {}};
  }
  if (label.empty()) return {CatalogueLineStatus::EmptyLabel, {}};
  if (textLength(label) > kUserLabelLimit) return {CatalogueLineStatus::LongLabel, {}};

  char hemisphere = 0;
  if (!longitude.empty()) {
    const char last = longitude.back();
    // Only a last letter counts as a hemisphere, so the exponent in "1e2" stays part of the
    // number.
    if (last == 'E' || last == 'e' || last == 'W' || last == 'w') {
      hemisphere = last == 'E' || last == 'e' ? 'E' : 'W';
      longitude = trimBlanks(longitude.substr(0, longitude.size() - 1));
    }
  }
  // The whole field must be the number: the conversion alone would take "19x" as 19.
  const NumberReading reading = textToNumber(longitude);
  if (reading.status != NumberStatus::Ok || !reading.hasDigits ||
      reading.length != longitude.size() || !std::isfinite(reading.value)) {
    return {CatalogueLineStatus::NoLongitude, {}};
  }
  Extended west = reading.value;
  // A sign and a letter together are refused: "-19.2W" ends here.
  if (hemisphere != 0 && west < 0) return {CatalogueLineStatus::OutOfRange, {}};
  // 19.2E becomes 340.8, while 0E stays 0 instead of becoming 360.
  if (hemisphere == 'E' && west > 0) west = kFullCircle - west;
  if (hemisphere == 0 && west < 0) west += kFullCircle;  // added once, as for a site
  // Catches what one turn could not bring into range: -400 has become -40, and so has 400E.
  if (west < 0 || west > kFullCircle) return {CatalogueLineStatus::OutOfRange, {}};
  CatalogueLine result{CatalogueLineStatus::Entry, {}};
  result.entry.label = Text(label);
  result.entry.longitude = static_cast<float>(west);
  return result;
}

std::string_view catalogueLineText(CatalogueLineStatus status) {
  switch (status) {
    case CatalogueLineStatus::Entry:
      return "a satellite";
    case CatalogueLineStatus::Blank:
      return "blank";
    case CatalogueLineStatus::Header:
      return "a header row after the first line";
    case CatalogueLineStatus::Malformed:
      return "a quote not closed, or text after a closing quote";
    case CatalogueLineStatus::FieldCount:
      return "not two fields, label,longitude";
    case CatalogueLineStatus::EmptyLabel:
      return "the label is empty";
    case CatalogueLineStatus::LongLabel:
      // The 16 is written out, so it must change together with kUserLabelLimit.
      return "the label is longer than 16 characters";
    case CatalogueLineStatus::NoLongitude:
      return "the longitude is not a number (degrees west, or with E or W after it)";
    case CatalogueLineStatus::OutOfRange:
      return "the longitude is not from 0 to 360 degrees west";
  }
  return "refused";
}

}  // namespace kivron
