// Lines of a user's file, read one at a time within a bound: a line ends at LF, CR LF or a CR
// alone, and a line longer than the bound is kept only up to one byte past it, the rest read
// and dropped, so that no input makes a line take more memory than the bound.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "floor/settings.h"

namespace kivron {

/// Reads the lines of `input` one at a time.
class LineReader {
 public:
  explicit LineReader(std::FILE* input, std::size_t longest = settings::kLongestLineBytes)
      : input_(input), longest_(longest) {}

  /// The next line into `line`, without its line end; false at the end of the input.
  /// `bytes` is what the line took of the input, its line end included, with the rest of a
  /// line cut before it (which the end of the input leaves uncounted). A line of more than
  /// `longest` bytes is given as its first `longest` + 1 bytes as soon as they are read
  /// (lineTooLong() says so), and the rest of it is read and dropped by the next call. A NUL
  /// byte is no text: the line is given up to it, the NUL included (hasNulByte() says so), and
  /// the input is read no further, so that /dev/zero ends at once.
  bool next(std::string& line, std::size_t& bytes);

 private:
  std::FILE* input_;
  std::size_t longest_;
  bool skipping_ = false;  // the rest of a line cut at the bound comes first
  bool ended_ = false;
};

/// True for a line that LineReader gave up to a NUL byte.
inline bool hasNulByte(std::string_view line) {
  return line.find('\0') != std::string_view::npos;
}

/// True for a line that LineReader or splitBoundedLine cut at the bound.
inline bool lineTooLong(std::string_view line, std::size_t longest = settings::kLongestLineBytes) {
  return line.size() > longest;
}

/// The same for a text already in memory: the line that starts at `at`, which is moved past
/// the line's end. Gives false when `at` is at the end of `text`.
bool splitBoundedLine(std::string_view text, std::size_t& at, std::string_view& line,
                      std::size_t longest = settings::kLongestLineBytes);

/// The message for a line cut at the bound.
std::string longLineText(std::size_t longest = settings::kLongestLineBytes);

}  // namespace kivron
