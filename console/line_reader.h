// The lines of an input file or pipe, read in large pieces and handed out one at a time,
// with the one question a streaming reader needs beyond that: would the next line have to
// wait for its writer? A run that answers to a slow producer (a pipe fed now and then,
// `tail -f`) writes what it has done before it waits.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace kivron {

class LineReader {
 public:
  /// Reads `file` from where it stands, through its descriptor when it has one (the stream
  /// itself must not have been read from), otherwise through the stream (a stream in
  /// memory). `interrupted` is asked when a read was interrupted by a signal: true ends the
  /// input there, false reads on. It may be null.
  explicit LineReader(std::FILE* file, bool (*interrupted)() = nullptr);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// The next line without its LF appended to `line`, and the bytes it took with its LF
  /// in `bytes`; false at the end of the input (or a read error) with nothing left.
  bool readLine(std::string& line, std::size_t& bytes);

  /// True when nothing is left in hand and the descriptor has nothing to read right now:
  /// the next readLine() would wait for the writer. False at the end of the input.
  bool wouldWait();

  /// The errno of a failed read, or 0.
  int error() const { return error_; }

 private:
  bool fill();  // reads more; false at the end

  std::FILE* file_;
  int fd_ = -1;
  bool (*interrupted_)();
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  int error_ = 0;
};

}  // namespace kivron
