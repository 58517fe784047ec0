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

/// Reads the next line of `input` into `line`, without its line end, and gives false at the
/// end of the input. `bytes` is what the line took of the input, its line end included. A line
/// of more than `longest` bytes is given as its first `longest` + 1 bytes: lineTooLong() says
/// so.
bool readBoundedLine(std::FILE* input, std::string& line, std::size_t& bytes,
                     std::size_t longest = settings::kLongestLineBytes);

/// True for a line that readBoundedLine or splitBoundedLine cut at the bound.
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
