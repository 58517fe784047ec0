#include "user_files/csv_record.h"

namespace kivron {

CsvRecord splitCsvRecord(std::string_view line) {
  CsvRecord record;
  splitCsvRecord(line, record);
  return record;
}

void splitCsvRecord(std::string_view line, CsvRecord& record) {
  // The fields are written over those of the last record, their room used again, and the
  // ones left over dropped at the end.
  record.status = CsvStatus::Accepted;
  std::size_t count = 0;
  auto nextField = [&]() -> Text& {
    if (count == record.fields.size()) record.fields.emplace_back();
    Text& field = record.fields[count++];
    field.clear();
    return field;
  };
  auto fail = [&](CsvStatus status) {
    record.status = status;
    record.fields.clear();
  };
  std::size_t at = 0;
  for (;;) {
    Text& field = nextField();
    if (at < line.size() && line[at] == '"') {
      ++at;
      for (;;) {
        // The text up to the next quote in one piece.
        const std::size_t quote = line.find('"', at);
        if (quote == std::string_view::npos) return fail(CsvStatus::UnclosedQuote);
        field.append(line.data() + at, quote - at);
        at = quote;
        if (at + 1 < line.size() && line[at + 1] == '"') {
          field += '"';
          at += 2;
          continue;
        }
        ++at;
        break;
      }
      if (at < line.size() && line[at] != ',') return fail(CsvStatus::TextAfterQuote);
    } else {
      const std::size_t comma = line.find(',', at);
      const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
      field.assign(line.substr(at, end - at));
      at = end;
    }
    if (at == line.size()) {
      record.fields.resize(count);
      return;
    }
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
