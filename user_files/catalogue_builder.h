// The entries of a catalogue file gathered by its format's reader: the limit of the pass and
// the line-numbered messages in one place for the three formats.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "user_files/catalogue_file.h"
#include "user_files/file_text.h"
#include "user_files/line_bound.h"

namespace kivron {

class CatalogueBuilder {
 public:
  CatalogueBuilder(std::string_view name, const CatalogueEntry& alignmentPoint);

  /// Adds a satellite of line `line`; false once the pass could take no more (the file is then
  /// refused and the reader stops).
  bool add(CatalogueEntry entry, std::size_t line);
  /// The message for an entry of line `line` that is refused.
  void refuse(std::size_t line, std::string_view why);
  /// A message about the whole file ("kivron: NAME: why").
  void refuseFile(std::string_view why);
  bool full() const { return full_; }
  /// The load, refused when no satellite was added.
  CatalogueLoad finish();

 private:
  std::string name_;
  CatalogueLoad load_;
  bool full_ = false;
};

/// Each line of `fileText`, for a format of one satellite a line, decoded: a line past the
/// bound or one that is not text is refused with its number, and the first loses its
/// byte-order mark. `wanted` sees the line's bytes first (a reader passes over comments and
/// other kinds of line so); `take` gets the number and the text of each line wanted. Stops
/// once the builder is full.
template <class Wanted, class Take>
void readTextLines(std::string_view fileText, bool utf8, CatalogueBuilder& builder, Wanted wanted,
                   Take take) {
  std::size_t lineNumber = 0;
  std::size_t at = 0;
  std::string_view line;
  while (!builder.full() && splitBoundedLine(fileText, at, line)) {
    ++lineNumber;
    if (lineTooLong(line)) {
      builder.refuse(lineNumber, longLineText());
      continue;
    }
    if (lineNumber == 1) line = withoutByteOrderMark(line);
    if (!wanted(line)) continue;
    Text text;
    const DecodeStatus decoded = decodeUserText(line, utf8, text);
    if (decoded != DecodeStatus::Decoded) {
      builder.refuse(lineNumber, std::string(decodeStatusText(decoded)) + ": '" +
                                     visibleField(line, utf8) + "'");
      continue;
    }
    take(lineNumber, text);
  }
}

/// The readers of the two formats besides CSV, each adding its satellites to `builder`.
void readReceiverList(std::string_view fileText, CatalogueBuilder& builder);
void readSourcesList(std::string_view fileText, bool utf8, CatalogueBuilder& builder);

}  // namespace kivron
