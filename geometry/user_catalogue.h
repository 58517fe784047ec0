// A catalogue of one's own: the lines of a CSV file of satellites, "label,longitude", read
// into catalogue entries that take the place of the built-in satellites (the alignment point
// stays first; putting it there is the pass's business, in flow/). This file owns what a
// line may hold and the words for a line that is refused; files, line numbers and messages
// belong to flow/.
#pragma once

#include <cstddef>
#include <string_view>

#include "geometry/geometry.h"

namespace kivron {

/// A label stands in columns 1 to 16 of a row; the longitude's sign column is column 18,
/// so a longer label would push the row out of its columns.
inline constexpr std::size_t kUserLabelLimit = 16;

enum class CatalogueLineStatus {
  Entry,       // a satellite
  Blank,       // nothing but blanks: skipped
  Header,      // "label,longitude", any case: skipped where it is the first line
  Malformed,   // a quote not closed, or text after a closing quote
  FieldCount,  // not exactly two fields
  EmptyLabel,
  LongLabel,    // more than kUserLabelLimit characters
  NoLongitude,  // not a number, with at most a trailing E or W
  OutOfRange,   // not from 0 to 360 degrees west
};

struct CatalogueLine {
  CatalogueLineStatus status = CatalogueLineStatus::Blank;
  CatalogueEntry entry;  // when Entry
};

/// One line of a catalogue file, without its line end, its text in the PC character set.
/// The label is taken without the blanks around it (quoted, it may hold a comma). The
/// longitude is degrees west: a number from 0 to 360, a negative one having had 360 added
/// once, as a typed site longitude has; or a number from 0 to 360 followed by W (west) or
/// E (east: 19.2E is 340.8 west), either letter in either case. It is rounded once into its
/// float.
CatalogueLine readCatalogueLine(std::string_view line);

/// A few words on why a line was refused.
std::string_view catalogueLineText(CatalogueLineStatus status);

}  // namespace kivron
