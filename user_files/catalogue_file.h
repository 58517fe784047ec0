// A catalogue file of one's own, read whole before the run: its satellites after the
// built-in alignment point, or a message for every entry that cannot be taken. Three formats,
// told apart by their content, not by the file's name: the CSV of "label,longitude" lines; a
// receiver's satellite list in XML (a <satellites> root, one <sat name=... position=...> per
// satellite, the position in tenths of a degree, east positive); and a sources list of
// Linux TV programs ("S19.2E  Astra 1KR/1L/1M/1N" per satellite, # comments, the lines of
// other kinds of source skipped). What one entry may hold is user_catalogue.h's; this file
// owns the formats, the line numbers and the limit of the pass.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/geometry.h"

namespace kivron {

/// The pass takes at most 360 entries, the alignment point first: room for 359 satellites.
inline constexpr std::size_t kUserSatelliteLimit = 359;

struct CatalogueLoad {
  std::vector<CatalogueEntry> entries;  // the alignment point, then the satellites in order
  std::string messages;                 // one line per refused entry ("kivron: NAME line N: why")
  bool accepted() const { return messages.empty(); }
};

enum class CatalogueFormat { Csv, ReceiverList, SourcesList };

/// The format of `fileText`: a receiver list when its first character past a byte-order mark
/// and blanks is "<"; a sources list when its first line that is not blank is a # comment, a
/// satellite's code ("S19.2E", then a blank or the end) or another kind of source (one
/// capital letter, then a blank, and no comma on the line); CSV otherwise.
CatalogueFormat recogniseCatalogue(std::string_view fileText);

/// The satellites of `fileText`, in any of the three formats, after `alignmentPoint`. Refuses
/// a file without satellites, and one with more than kUserSatelliteLimit, which the pass could
/// not all take. `name` is the file's name in the messages; `utf8` decodes the lines of the
/// CSV and sources formats from UTF-8 (an XML file says its own encoding). The lines of the
/// CSV end in LF, CR LF or CR; a header row "label,longitude" is allowed on line 1.
CatalogueLoad readCatalogueFile(std::string_view fileText, std::string_view name, bool utf8,
                                const CatalogueEntry& alignmentPoint);

/// Reads the file that --catalogue names ("-" for standard input) and gives readCatalogueFile's
/// result; a file that cannot be opened or read, or is larger than
/// settings::kLargestCatalogueBytes, gives one message.
CatalogueLoad loadCatalogueFile(const std::string& path, bool utf8,
                                const CatalogueEntry& alignmentPoint);

}  // namespace kivron
