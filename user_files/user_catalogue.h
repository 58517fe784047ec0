// A catalogue of one's own, one entry at a time: a line of a CSV file of satellites,
// "label,longitude", a satellite's label and a longitude written as in that file, read into a
// catalogue entry, and the words for an entry that is refused. The formats of whole files,
// line numbers and messages belong to catalogue_file.h.
#pragma once

#include <cstddef>
#include <string_view>

#include "geometry/geometry.h"

namespace kivron {

/// A label stands in columns 1 to 16 of a listing's row, and is cut to them there; a file may
/// hold it whole, up to settings::kLongestName characters, as the CSV and JSON show it.
inline constexpr std::size_t kListedLabelColumns = 16;

enum class CatalogueLineStatus {
  Entry,       // a satellite
  Blank,       // nothing but blanks: skipped
  Header,      // "label,longitude", any case: skipped where it is the first line
  Malformed,   // a quote not closed, or text after a closing quote
  FieldCount,  // not exactly two fields
  EmptyLabel,
  LongLabel,    // more than settings::kLongestName characters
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

/// A longitude written as in a catalogue file, blanks around it taken off: into `west`,
/// degrees west, rounded once into its float; Entry, NoLongitude or OutOfRange. With
/// `needsHemisphere` a number without E or W after it is NoLongitude.
CatalogueLineStatus readCatalogueLongitude(std::string_view text, bool needsHemisphere,
                                           float& west);

/// A satellite's label as a file gives it, blanks around it taken off: Entry, EmptyLabel or
/// LongLabel.
CatalogueLineStatus checkCatalogueLabel(std::string_view label);

/// A few words on why a line was refused.
std::string_view catalogueLineText(CatalogueLineStatus status);

}  // namespace kivron
