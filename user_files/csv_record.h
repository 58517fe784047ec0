// One line of a CSV file (RFC 4180) cut into its fields: the reading shared by a catalogue
// file of one's own and a file of sites. What the fields mean, and what a line that cannot
// be cut means, belongs to the callers; a record never spans two lines here.
#pragma once

#include <string_view>
#include <vector>

#include "floor/text.h"

namespace kivron {

enum class CsvStatus {
  Accepted,
  UnclosedQuote,   // a quoted field without its closing quote
  TextAfterQuote,  // something other than a comma or the end after a closing quote
};

struct CsvRecord {
  CsvStatus status = CsvStatus::Accepted;
  std::vector<Text> fields;  // when Accepted: one more than the commas outside quotes
};

/// Cuts `line` (without its line end) at the commas outside double quotes. A field that
/// starts with a double quote runs to the next lone one, a doubled quote inside it standing
/// for one; any other field is taken as it stands, blanks included. An empty line is one
/// empty field.
CsvRecord splitCsvRecord(std::string_view line);
/// The same into `record`, whose room (the fields and their texts) is used again: a reader of
/// many lines keeps one record and allocates nothing per line once it has grown.
void splitCsvRecord(std::string_view line, CsvRecord& record);

/// `text` without the spaces and TABs at either end.
std::string_view trimBlanks(std::string_view text);

}  // namespace kivron
