// The entries of a catalogue file gathered by its format's reader: the limit of the pass and
// the line-numbered messages in one place for the three formats.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "user_files/catalogue_file.h"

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

/// The readers of the two formats besides CSV, each adding its satellites to `builder`.
void readReceiverList(std::string_view fileText, CatalogueBuilder& builder);
void readSourcesList(std::string_view fileText, bool utf8, CatalogueBuilder& builder);

}  // namespace kivron
