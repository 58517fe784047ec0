// The lines of an input file or pipe, read in large pieces and handed out one at a time
// within a bound, with the one question a streaming reader needs beyond that: would the next
// line have to wait for its writer? A run that answers to a slow producer (a pipe fed now and
// then, `tail -f`) writes what it has done before it waits.
//
// A line ends at LF, CR LF or a CR alone. A line of more than the bound is given as its first
// bound + 1 bytes as soon as they are read (lineTooLong() in user_files/line_bound.h says so),
// and the rest of it is read and dropped by the next call, so that no input makes a line take
// more memory than the bound. A NUL byte is no text: the line is given up to it, the NUL
// included, and the input is read no further, so that /dev/zero ends at once.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "floor/settings.h"

namespace kivron {

class LineReader {
 public:
  /// Reads `file` from where it stands, through its descriptor when it has one (the stream
  /// itself must not have been read from), otherwise through the stream (a stream in
  /// memory). `interrupted` is asked when a read was interrupted by a signal: true ends the
  /// input there, false reads on. It may be null.
  explicit LineReader(std::FILE* file, std::size_t longest = settings::kLongestLineBytes,
                      bool (*interrupted)() = nullptr);
  LineReader(std::FILE* file, bool (*interrupted)())
      : LineReader(file, settings::kLongestLineBytes, interrupted) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// The next line into `line`, without its line end; false at the end of the input (or a
  /// read error) with nothing left. `bytes` is what the line took of the input, its line end
  /// included, with the rest of a line cut before it.
  bool next(std::string& line, std::size_t& bytes);

  /// True when nothing is left in hand and the descriptor has nothing to read right now:
  /// the next next() would wait for the writer. False at the end of the input.
  bool wouldWait();

  /// Also waits on `fd` (see endingSignalWakeFd()) when it waits for input: once it is
  /// readable, `interrupted` is asked as after a read interrupted by a signal.
  void wakeOn(int fd) { wakeFd_ = fd; }

  /// The errno of a failed read, or 0.
  int error() const { return error_; }

 private:
  bool fill();  // reads more; false at the end

  std::FILE* file_;
  int fd_ = -1;
  int wakeFd_ = -1;
  std::size_t longest_;
  bool (*interrupted_)();
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  bool skipping_ = false;  // the rest of a line cut at the bound comes first
  bool afterCr_ = false;   // a CR ended the last line: an LF that follows belongs to it
  int error_ = 0;
};

}  // namespace kivron
