// A catalogue file of one's own, read whole before the run: its satellites after the
// built-in alignment point, or a message for every line that cannot be taken. What one line
// may hold is geometry/user_catalogue.h's; this file owns the file, the line numbers and the
// limit of the pass.
#pragma once

#include <string>
#include <string_view>

#include "flow/site_pass.h"

namespace kivron {

/// The pass takes at most 360 entries, the alignment point first: room for 359 satellites.
inline constexpr std::size_t kUserSatelliteLimit = 359;

struct CatalogueLoad {
  CatalogueEntries entries;  // the alignment point, then the satellites in file order
  std::string messages;      // one line per refused line ("kivron: NAME line N: why")
  bool accepted() const { return messages.empty(); }
};

/// The satellites of `fileText` (LF or CR LF line ends; a header row "label,longitude"
/// allowed on line 1), after `alignmentPoint`. Refuses a file without satellites, and one
/// with more than kUserSatelliteLimit, which the pass could not all take. `name` is the
/// file's name in the messages; `utf8` decodes the lines from UTF-8.
CatalogueLoad readCatalogueFile(std::string_view fileText, std::string_view name, bool utf8,
                                const CatalogueEntry& alignmentPoint);

/// Reads the file at `path` and gives readCatalogueFile's result; a file that cannot be read
/// gives one message naming the system's reason.
CatalogueLoad loadCatalogueFile(const std::string& path, bool utf8,
                                const CatalogueEntry& alignmentPoint);

}  // namespace kivron
