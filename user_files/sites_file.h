// One line of a sites file, "place,latitude,longitude": its site, or why it is refused. The
// reading of the file, the passes and the order of the output belong to flow/site_batch.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "user_files/site_fields.h"

namespace kivron {

enum class SiteLineStatus { Site, Skipped, Refused };

/// Line `lineNumber` (from 1) of a sites file, as LineReader gave it (without its line
/// end; a line cut at the bound is refused). Line 1 may start with a byte-order mark and may be
/// the header "place,latitude,longitude", any case, which is Skipped, as a blank line is. The
/// three fields are taken by acceptSiteField, each as the answer to its page would be; a
/// number that cannot be converted or stored refuses the line with the run-time error's text.
/// `utf8` decodes the line from UTF-8. Gives the site, or why it is refused in `why`.
SiteLineStatus readSiteLine(std::string_view line, std::size_t lineNumber, bool utf8,
                            SiteLocation& site, std::string& why);

}  // namespace kivron
