/*
 * Turns one line of a sites file into a site, a skip, or a refusal with its reason. The raw bytes
 * are checked first, then decoded, split into CSV fields and taken field by field, and the first
 * failure ends the line. The caller's site is reset only once three fields are found, so a line
 * skipped or refused earlier leaves it as it was, while one refused at a later field leaves it
 * partly filled.
 */
#include "user_files/sites_file.h"

#include "floor/fatal_error.h"
#include "user_files/csv_record.h"
#include "user_files/file_text.h"
#include "user_files/line_bound.h"

namespace kivron {
namespace {

bool isHeader(const std::vector<Text>& fields) {
  static constexpr std::string_view kHeader[] = {"place", "latitude", "longitude"};
  if (fields.size() != std::size(kHeader)) return false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!equalsIgnoringCase(trimBlanks(fields[i]), kHeader[i])) return false;
  }
  return true;
}

}  // namespace

SiteLineStatus readSiteLine(std::string_view line, std::size_t lineNumber, bool utf8,
                            SiteLocation& site, std::string& why) {
  if (hasNulByte(line)) {
    why = "a NUL byte: not a text file, read no further";
    return SiteLineStatus::Refused;
  }
  // Tested before the CR and the byte-order mark come off, since a cut line made shorter by them
  // could pass for a whole one.
  if (lineTooLong(line)) {
    why = longLineText();
    return SiteLineStatus::Refused;
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a CR LF split elsewhere
  // Taken off before the blank test, so that a first line holding the mark alone is skipped.
  if (lineNumber == 1) line = withoutByteOrderMark(line);
  if (trimBlanks(line).empty()) return SiteLineStatus::Skipped;
  thread_local Text text;  // its room used again from line to line
  const DecodeStatus decoded = decodeUserText(line, utf8, text);
  if (decoded != DecodeStatus::Decoded) {
    why = std::string(decodeStatusText(decoded)) + ": '" + visibleField(line, utf8) + "'";
    return SiteLineStatus::Refused;
  }
  thread_local CsvRecord record;  // its room used again from line to line
  splitCsvRecord(text, record);
  if (record.status != CsvStatus::Accepted) {
    why = "a quote not closed, or text after a closing quote";
    return SiteLineStatus::Refused;
  }
  // Further down, the same three words are read as a site and refused at the latitude, which has
  // no digit.
  if (lineNumber == 1 && isHeader(record.fields)) return SiteLineStatus::Skipped;
  if (record.fields.size() != 3) {
    why = "not three fields, place,latitude,longitude";
    return SiteLineStatus::Refused;
  }
  struct Field {
    const char* name;
    SiteField field;
  };
  static constexpr Field kFields[] = {{"the place", SiteField::Place},
                                      {"the latitude", SiteField::Latitude},
                                      {"the longitude", SiteField::Longitude}};
  // acceptSiteField fills just the members of its own field, so what an earlier line left must go
  // first.
  site = SiteLocation{};
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    const Field& field = kFields[i];
    // A number that cannot be converted raises FatalError; caught here, it refuses this line and
    // does not end the caller's pass.
    try {
      const AnswerCheck check = acceptSiteField(field.field, record.fields[i], site);
      if (check == AnswerCheck::Accepted) continue;
      why =
          std::string(field.name) + " '" + visibleText(trimBlanks(record.fields[i]), utf8) + "': ";
      why += answerCheckText(field.field, check);
    } catch (const FatalError& error) {
      why =
          std::string(field.name) + ": " + std::string(messageText(static_cast<int>(error.number)));
    }
    return SiteLineStatus::Refused;
  }
  return SiteLineStatus::Site;
}

}  // namespace kivron
