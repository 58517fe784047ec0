/*
 * Reads a satellite's label and longitude as a user's file writes them, and words each refusal.
 * readCatalogueLine splits a CSV line and hands its fields to checkCatalogueLabel and then
 * readCatalogueLongitude, so a line with both wrong is refused for its label. The readers of
 * receiver and sources lists call these two checks directly, which holds their entries to the same
 * limits.
 */
#include "user_files/user_catalogue.h"

#include <cmath>

#include "floor/extended.h"
#include "floor/settings.h"
#include "floor/text_to_number.h"
#include "user_files/csv_record.h"
#include "user_files/file_text.h"

namespace kivron {
namespace {

constexpr Extended kFullCircle = 360;
// The message for LongLabel spells the limit out as 255, so a changed setting stops the build
// until the text follows.
static_assert(settings::kLongestName == 255, "catalogueLineText names the longest label");

}  // namespace

CatalogueLineStatus readCatalogueLongitude(std::string_view text, bool needsHemisphere,
                                           float& west) {
  std::string_view longitude = trimBlanks(text);
  char hemisphere = 0;
  if (!longitude.empty()) {
    const char last = longitude.back();
    if (last == 'E' || last == 'e' || last == 'W' || last == 'w') {
      hemisphere = last == 'E' || last == 'e' ? 'E' : 'W';
      // Blanks may stand before the letter too: "19.2 E" reads as "19.2E".
      longitude = trimBlanks(longitude.substr(0, longitude.size() - 1));
    }
  }
  if (needsHemisphere && hemisphere == 0) return CatalogueLineStatus::NoLongitude;
  // The whole field must be the number: the conversion alone would take "19x" as 19.
  const NumberReading reading = textToNumber(longitude);
  if (reading.status != NumberStatus::Ok || !reading.hasDigits ||
      reading.length != longitude.size() || !std::isfinite(reading.value)) {
    return CatalogueLineStatus::NoLongitude;
  }
  Extended degrees = reading.value;
  // A sign and a letter together are refused: "-5W" is out of range, while "-5" alone becomes 355.
  if (hemisphere != 0 && degrees < 0) return CatalogueLineStatus::OutOfRange;
  // 19.2E becomes 360 - 19.2 = 340.8, and 0E stays 0 instead of turning into 360.
  if (hemisphere == 'E' && degrees > 0) degrees = kFullCircle - degrees;
  if (hemisphere == 0 && degrees < 0) degrees += kFullCircle;  // added once, as for a site
  // This also catches what the steps above left negative: 400E gives -40, and so does a plain
  // -400. Both 0 and 360 are taken as they stand.
  if (degrees < 0 || degrees > kFullCircle) return CatalogueLineStatus::OutOfRange;
  // `west` is written on success alone; a refusal leaves the caller's value untouched.
  west = static_cast<float>(degrees);
  return CatalogueLineStatus::Entry;
}

CatalogueLineStatus checkCatalogueLabel(std::string_view label) {
  if (label.empty()) return CatalogueLineStatus::EmptyLabel;
  if (textLength(label) > settings::kLongestName) return CatalogueLineStatus::LongLabel;
  return CatalogueLineStatus::Entry;
}

CatalogueLine readCatalogueLine(std::string_view line) {
  if (trimBlanks(line).empty()) return {CatalogueLineStatus::Blank, {}};
  const CsvRecord record = splitCsvRecord(line);
  if (record.status != CsvStatus::Accepted) return {CatalogueLineStatus::Malformed, {}};
  if (record.fields.size() != 2) return {CatalogueLineStatus::FieldCount, {}};
  const std::string_view label = trimBlanks(record.fields[0]);
  const std::string_view longitude = trimBlanks(record.fields[1]);
  // Tested before the fields are checked, or the header would come out as NoLongitude. The line's
  // number is not known here, so the caller decides whether a header is allowed.
  if (equalsIgnoringCase(label, "label") && equalsIgnoringCase(longitude, "longitude")) {
    return {CatalogueLineStatus::Header, {}};
  }
  CatalogueLine result{checkCatalogueLabel(label), {}};
  if (result.status != CatalogueLineStatus::Entry) return result;
  result.status = readCatalogueLongitude(longitude, false, result.entry.longitude);
  if (result.status != CatalogueLineStatus::Entry) return {result.status, {}};
  // `label` is a view into the local record, so the entry needs a Text of its own.
  result.entry.label = Text(label);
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
      return "the label is longer than 255 characters";
    case CatalogueLineStatus::NoLongitude:
      return "the longitude is not a number (degrees west, or with E or W after it)";
    case CatalogueLineStatus::OutOfRange:
      return "the longitude is not from 0 to 360 degrees west";
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return "refused";
}

}  // namespace kivron
