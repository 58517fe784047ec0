#include "user_files/csv_record.h"

namespace kivron {

CsvRecord splitCsvRecord(std::string_view line) {
  CsvRecord record;
  std::size_t at = 0;
  for (;;) {
    Text field;
    if (at < line.size() && line[at] == '"') {
      ++at;
      for (;;) {
        if (at == line.size()) return {CsvStatus::UnclosedQuote, {}};
        if (line[at] == '"') {
          if (at + 1 < line.size() && line[at + 1] == '"') {
            field += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        field += line[at++];
      }
      if (at < line.size() && line[at] != ',') return {CsvStatus::TextAfterQuote, {}};
    } else {
      const std::size_t comma = line.find(',', at);
      const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
      field.assign(line.substr(at, end - at));
      at = end;
    }
    record.fields.push_back(std::move(field));
    if (at == line.size()) return record;
    ++at;  // past the comma; a comma at the very end leaves one empty field after it
  }
}

std::string_view trimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace kivron
