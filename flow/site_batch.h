// The sites batch: a CSV file of sites read line by line, each site's pass and its writing
// spread over worker threads, and the results written in input order as soon as they are
// ready, so that memory stays bounded however long the file. This file owns the order of
// events of such a run: reading, the workers, the ordered writing, the messages about bad
// lines and the progress line.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "floor/byte_sink.h"
#include "flow/site_pass.h"
#include "geometry/geometry.h"
#include "listing/listing_formats.h"
#include "user_files/sites_file.h"

namespace kivron {

struct SiteBatchOptions {
  const ListingFormat* format = nullptr;
  FormatOptions formatOptions;
  std::span<const CatalogueEntry> entries;  // what each site's pass walks
  PassRequest pass;                         // what each pass gathers besides the rows
  unsigned jobs = 1;                        // worker threads, 1 or more
  bool utf8 = false;                        // the lines are decoded from UTF-8
  /// The size of the input in bytes when it is known (a regular file), for the time left.
  long long inputSize = -1;
  /// What the messages call the input ("sites.csv", "standard input").
  std::string inputName;
  /// Asked between records and when a read is interrupted: true ends the run there, with
  /// every record written so far whole (an ending signal). May be null.
  bool (*stopRequested)() = nullptr;
};

struct SiteBatchCounts {
  std::size_t sites = 0;     // written
  std::size_t badLines = 0;  // refused, each with its message
  int readError = 0;         // the errno of a failed read of the input, or 0
  bool stopped = false;      // stopRequested ended the run before the end of the input
};

/// One line of a sites file: its site, or why it is refused. `lineNumber` counts from 1;
/// line 1 may be the header "place,latitude,longitude". The text of a good site is appended
/// to `out`; nothing is appended for a blank line or a refused one.
SiteLineStatus writeSiteLine(std::string_view line, std::size_t lineNumber,
                             const SiteBatchOptions& options, std::string& out, std::string& why);

/// Reads `input` to its end and writes every good site to `output` in input order, in the
/// chosen format; a refused line gives one line "kivron: NAME line N: why" through `message`
/// and is skipped. Whenever the input pauses (a pipe whose writer is slow), every site read
/// so far is written before the wait. `input` is read through its descriptor when it has one,
/// and must not have been read from before. A failure of `output` (a printer write) is raised
/// as FatalError once the workers have stopped. `progress` is called a few times a second
/// with its text, and with an empty text at the end; it may be null.
SiteBatchCounts runSiteBatch(std::FILE* input, const SiteBatchOptions& options, ByteSink& output,
                             const std::function<void(std::string_view)>& message,
                             const std::function<void(std::string_view)>& progress);

}  // namespace kivron
