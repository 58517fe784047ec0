// The alignment listing: the heading that names the site, the declination line, the column
// headings and one row per visible satellite, on the screen or on the printer. This file
// decides what is written and in which column; the channels (floor/output_channel.h) own
// the column rules, and number_rendering.h the texts of the numbers.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "floor/output_channel.h"
#include "geometry/geometry.h"
#include "listing/site_result.h"

namespace kivron {

/// The heading lines: an empty line, the title, an empty line, the place line and the values
/// line; on the printer one more empty line. An empty place name (a site given on the command
/// line without one) leaves the place line blank up to its labels.
void writeHeading(OutputChannel& channel, std::string_view placeName, std::string_view regionName,
                  float latitude, float longitude);

/// The row of one listed entry. At entry 1 the declination line and the column headings come
/// first; on the printer, entry 53 starts a new page with the column headings again.
void writeRow(OutputChannel& channel, float passCounter, const CatalogueEntry& entry,
              const EntryEvaluation& evaluation);

/// The whole listing of one site: the heading and the row of every listed satellite.
void writeListing(OutputChannel& channel, const SiteResult& site);

/// The room plainRowText needs.
inline constexpr std::size_t kPlainRowRoom = 128;

/// The row of a listed entry other than the first, as writeRow lays it out on a screen of
/// `lineWidth` columns from the start of a line, its LF included, written into `row`; gives
/// its length, or 0 where a field would not keep to its columns (a number too wide, a narrow
/// screen), and writeRow must lay it out. The screen is at the start of a line after it.
std::size_t plainRowText(const CatalogueEntry& entry, const EntryEvaluation& evaluation,
                         int lineWidth, std::array<char, kPlainRowRoom>& row);

}  // namespace kivron
