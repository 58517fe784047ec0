/*
 * Table-driven checks of two parsing steps: cutting one line into CSV fields, then reading a line
 * as a catalogue entry with a label and a longitude. Each row pairs an input line with the status
 * and values expected of it, and SCOPED_TRACE puts that line into any failure message. The
 * expectations are non-fatal, so one bad row does not hide the rows after it.
 */
#include "user_files/user_catalogue.h"

#include <gtest/gtest.h>

#include "user_files/csv_record.h"

namespace kivron {
namespace {

TEST(CsvRecord, FieldsAtCommasOutsideQuotes) {
  struct Case {
    const char* line;
    CsvStatus status;
    std::vector<Text> fields;
  } cases[] = {
      {"PARIS,33.7,95.5", CsvStatus::Accepted, {"PARIS", "33.7", "95.5"}},
      {"\"PARIS, TEXAS\",33.7,95.5", CsvStatus::Accepted, {"PARIS, TEXAS", "33.7", "95.5"}},
      {"\"SAY \"\"HI\"\"\",1", CsvStatus::Accepted, {"SAY \"HI\"", "1"}},
      {" a , b ", CsvStatus::Accepted, {" a ", " b "}},  // blanks belong to the field
      {"", CsvStatus::Accepted, {""}},
      {"a,", CsvStatus::Accepted, {"a", ""}},
      {",,", CsvStatus::Accepted, {"", "", ""}},
      {"\"\",x", CsvStatus::Accepted, {"", "x"}},
      {"\"open,1", CsvStatus::UnclosedQuote, {}},
      {"\"closed\"x,1", CsvStatus::TextAfterQuote, {}},
      {"\"closed\" ,1", CsvStatus::TextAfterQuote, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CsvRecord record = splitCsvRecord(c.line);
    EXPECT_EQ(record.status, c.status);
    // A refused line must leave no fields at all, not the ones cut before the fault: its row
    // expects an empty list.
    EXPECT_EQ(record.fields, c.fields);
  }
  // One record used again for every line, in both orders, holds what a fresh one does: no
  // field of a longer line before it is left over.
  CsvRecord reused;
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      // With 11 rows, the second pass starts at index 10 and ends at 0. Both directions matter
      // because a leftover shows only when a shorter result follows a longer one, as when three
      // fields precede two.
      const Case& c = cases[pass == 0 ? i : std::size(cases) - 1 - i];
      SCOPED_TRACE(c.line);
      splitCsvRecord(c.line, reused);
      EXPECT_EQ(reused.status, c.status);
      EXPECT_EQ(reused.fields, c.fields);
    }
  }
}

// Longitudes are expected as degrees west from 0 to 360: 19.2E becomes 360 - 19.2 = 340.8, while
// 0E stays 0. A minus sign together with a letter is refused.
TEST(UserCatalogue, LinesOfLabelAndLongitude) {
  using Status = CatalogueLineStatus;
  struct Case {
    const char* line;
    Status status;
    const char* label;
    float longitude;
  } cases[] = {
      {"GALAXY 3,93.5", Status::Entry, "GALAXY 3", 93.5f},
      {"  GALAXY 3 , 93.5 ", Status::Entry, "GALAXY 3", 93.5f},
      {"\"SES, ASTRA 1\",19.2E", Status::Entry, "SES, ASTRA 1", 340.8f},
      {"ASTRA,19.2e", Status::Entry, "ASTRA", 340.8f},
      {"ANIK,107.3W", Status::Entry, "ANIK", 107.3f},  // the float of 107.3, as typed
      {"ANIK,107.3 w", Status::Entry, "ANIK", 107.3f},
      {"EAST,-5", Status::Entry, "EAST", 355.0f},  // 360 added once, as for a site
      {"ZERO,0E", Status::Entry, "ZERO", 0.0f},
      {"FULL,360", Status::Entry, "FULL", 360.0f},
      {"SIXTEEN CHARS 16,1", Status::Entry, "SIXTEEN CHARS 16", 1.0f},
      {"NOMORE,90", Status::Entry, "NOMORE", 90.0f},  // only a label here
      {"", Status::Blank, "", 0},
      {"  \t", Status::Blank, "", 0},
      {"Label,Longitude", Status::Header, "", 0},
      {"\"open,1", Status::Malformed, "", 0},
      {"ONE FIELD", Status::FieldCount, "", 0},
      {"A,1,2", Status::FieldCount, "", 0},
      {" ,1", Status::EmptyLabel, "", 0},
      {"SEVENTEEN CHARS 1,1", Status::Entry, "SEVENTEEN CHARS 1", 1.0f},  // cut only where listed
      {"X,", Status::NoLongitude, "", 0},
      {"X,E", Status::NoLongitude, "", 0},
      {"X,19x", Status::NoLongitude, "", 0},
      {"X,19.2N", Status::NoLongitude, "", 0},
      {"X,1E400", Status::NoLongitude, "", 0},
      {"X,361", Status::OutOfRange, "", 0},
      {"X,-361", Status::OutOfRange, "", 0},
      {"X,-5E", Status::OutOfRange, "", 0},
      {"X,400W", Status::OutOfRange, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CatalogueLine line = readCatalogueLine(c.line);
    EXPECT_EQ(line.status, c.status);
    // Other statuses carry no entry to rely on, so the label and 0 in those rows are never
    // compared.
    if (c.status != Status::Entry) continue;
    EXPECT_EQ(line.entry.label, c.label);
    // Exact equality, without tolerance: the result must be the same float as the literal.
    EXPECT_EQ(line.entry.longitude, c.longitude);
  }
}

}  // namespace
}  // namespace kivron
