// Fuzz target: the lines of the command line's files on arbitrary bytes: a line of a sites
// file through writeSiteLine (JSON, with and without UTF-8 decoding), a line of a catalogue
// file through readCatalogueLine, and the CSV cutting under both. Besides crashes and
// undefined behaviour it checks the contracts of their headers on every line:
//  - a CSV record that is accepted, its fields put back in quotes (quotes doubled) and
//    joined by commas, cuts into the same fields again;
//  - a site gives exactly one JSON line, a refused line a reason and no output, a skipped
//    line neither;
//  - a catalogue entry has a label of 1 to 255 characters without blanks at either end and a
//    longitude from 0 to 360.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "floor/settings.h"
#include "flow/site_batch.h"
#include "flow/site_pass.h"
#include "user_files/csv_record.h"
#include "user_files/user_catalogue.h"

namespace kivron {
namespace {

[[noreturn]] void fail(const char* what, std::string_view line) {
  std::fprintf(stderr, "site_line_fuzz: %s (line of %zu bytes)\n", what, line.size());
  std::abort();
}

#define CHECK(condition)                                 \
  do {                                                   \
    if (!(condition)) fail("broken: " #condition, line); \
  } while (false)

void checkCsv(std::string_view line) {
  const CsvRecord record = splitCsvRecord(line);
  if (record.status != CsvStatus::Accepted) {
    CHECK(record.fields.empty());
    return;
  }
  CHECK(!record.fields.empty());
  std::string joined;
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    if (i > 0) joined += ',';
    joined += '"';
    for (const char c : record.fields[i]) {
      if (c == '"') joined += '"';
      joined += c;
    }
    joined += '"';
  }
  const CsvRecord again = splitCsvRecord(joined);
  CHECK(again.status == CsvStatus::Accepted);
  CHECK(again.fields == record.fields);
}

void checkSite(std::string_view line, const CatalogueEntries& entries, bool utf8) {
  SiteBatchOptions options;
  options.format = findListingFormat("json");
  options.entries = entries;
  options.utf8 = utf8;
  std::string out;
  std::string why;
  switch (writeSiteLine(line, 2, options, out, why)) {
    case SiteLineStatus::Site:
      CHECK(!out.empty() && out.front() == '{' && out.back() == '\n');
      CHECK(out.find('\n') == out.size() - 1);
      break;
    case SiteLineStatus::Refused:
      CHECK(out.empty() && !why.empty());
      break;
    case SiteLineStatus::Skipped:
      CHECK(out.empty());
      break;
  }
}

void checkCatalogue(std::string_view line) {
  const CatalogueLine read = readCatalogueLine(line);
  if (read.status != CatalogueLineStatus::Entry) return;
  const Text& label = read.entry.label;
  CHECK(!label.empty() && label.size() <= settings::kLongestName);
  CHECK(label.front() != ' ' && label.back() != ' ');
  CHECK(read.entry.longitude >= 0.0f && read.entry.longitude <= 360.0f);
}

}  // namespace
}  // namespace kivron

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kivron::CatalogueEntries entries = kivron::builtInCatalogueEntries();
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  kivron::checkCsv(line);
  kivron::checkSite(line, entries, false);
  kivron::checkSite(line, entries, true);
  kivron::checkCatalogue(line);
  return 0;
}
