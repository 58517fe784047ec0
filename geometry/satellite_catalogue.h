// The satellite catalogue: the program's fixed list of 65 geostationary positions, held as
// entry texts the way they were typed into the program, and the forward-only reader that cuts
// those texts into labels and longitudes. What an entry means (the alignment point in entry
// 1, the sentinel "NOMORE" in entry 65) is the driver's business; the arithmetic on a
// longitude belongs to look_angles.h.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "floor/fatal_error.h"
#include "floor/text.h"
#include "geometry/geometry.h"

namespace kivron {

/// The number of entry texts in the built-in catalogue, the sentinel included.
inline constexpr std::size_t kCatalogueEntryCount = 65;

/// The entry texts of the built-in catalogue in walking order, exactly as stored: leading
/// blanks, the label, a comma, one blank, the longitude in degrees west with one decimal.
/// The position just past the last text is the end mark; a read there is "Out of DATA".
std::span<const std::string_view, kCatalogueEntryCount> satelliteCatalogue();

/// One entry of the built-in catalogue as the reader delivers it: the label without its
/// leading blanks, and the longitude rounded to a float.
struct CutEntry {
  std::string_view label;
  float longitude = 0.0f;
};

/// The built-in catalogue's entries in walking order, cut from the entry texts once, when the
/// program is compiled; the same labels and longitudes as CatalogueReader reads from them.
std::span<const CutEntry, kCatalogueEntryCount> cutCatalogue();

/// Cuts a list of entry texts into one stream of items: label 1, longitude 1, label 2, and
/// so on. The cursor starts at the first character of the first text and only moves forward.
/// Every failure is raised as a FatalError: "Out of DATA" for a read at the end mark,
/// "Syntax error" for an item followed by something other than a comma or the end of its
/// entry text, and "Overflow" or "Type mismatch" for a number the conversion rejects.
class CatalogueReader {
 public:
  /// A reader over the built-in catalogue.
  CatalogueReader();

  /// A reader over `entryTexts`, which must outlive it; the end of the list is the end mark.
  explicit CatalogueReader(std::span<const std::string_view> entryTexts);

  /// The next item as text. A quoted item is everything after the quote up to the next quote
  /// or the end of the entry text, untrimmed; an unquoted one runs to the next comma or the
  /// end of the entry text, without its leading blanks and its trailing spaces.
  Text readText();

  /// The next item as a number: textToNumber from the current character, rounded to float.
  /// An item without digits reads as 0.
  float readNumber();

  /// The next label and the longitude after it. From the start of a built-in entry text it
  /// is taken ready cut; anywhere else it is cut as readText and readNumber cut.
  CatalogueEntry readEntry();

 private:
  /// Skips space, TAB and LF within the current entry text; raises "Out of DATA" at
  /// `point` when the cursor stands on the end mark.
  void startItem(FailingPoint point);

  /// Checks what follows an item and moves past the comma, or on to the next entry text.
  void endItem();

  std::string_view current() const { return entryTexts_[entry_]; }

  std::span<const std::string_view> entryTexts_;
  std::span<const CutEntry> cutEntries_;  // the same texts already cut; empty for other texts
  std::size_t entry_ = 0;     // the entry text under the cursor; its size is the end mark
  std::size_t position_ = 0;  // the character under the cursor within that text
};

}  // namespace kivron
