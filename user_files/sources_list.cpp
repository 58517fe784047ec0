// A sources list of Linux TV programs: one source per line, "S19.2E  Astra 1KR/1L/1M/1N" for a
// satellite (its code, the position with E or W after it, then its description), # comments,
// and the lines of other kinds of source (cable, terrestrial, ...), which do not start with S,
// skipped.
#include "user_files/catalogue_builder.h"
#include "user_files/csv_record.h"
#include "user_files/file_text.h"
#include "user_files/line_bound.h"
#include "user_files/user_catalogue.h"

namespace kivron {

void readSourcesList(std::string_view fileText, bool utf8, CatalogueBuilder& builder) {
  const auto sourceOfSatellite = [](std::string_view line) {
    return !line.empty() && line.front() == 'S';  // not blank, a comment or another source
  };
  readTextLines(
      fileText, utf8, builder, sourceOfSatellite, [&](std::size_t lineNumber, const Text& text) {
        const std::size_t blank = std::min(text.find_first_of(" \t"), text.size());
        const std::string_view code = std::string_view(text).substr(0, blank);
        const std::string_view label = trimBlanks(std::string_view(text).substr(blank));
        CatalogueEntry entry;
        CatalogueLineStatus status = readCatalogueLongitude(code.substr(1), true, entry.longitude);
        if (status != CatalogueLineStatus::Entry) {
          builder.refuse(lineNumber,
                         "the position '" + visibleText(code, utf8) +
                             "' is not S and degrees from 0 to 360 with E or W after them");
          return;
        }
        status = checkCatalogueLabel(label);
        if (status != CatalogueLineStatus::Entry) {
          builder.refuse(lineNumber, status == CatalogueLineStatus::EmptyLabel
                                         ? "no name after the position"
                                         : catalogueLineText(status));
          return;
        }
        entry.label = Text(label);
        builder.add(std::move(entry), lineNumber);
      });
}

}  // namespace kivron
