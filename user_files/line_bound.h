// The bound on a line of a user's file: a line ends at LF, CR LF or a CR alone, and a line
// longer than the bound is kept only up to one byte past it, so that no input makes a line
// take more memory than the bound. LineReader (console/line_reader.h) reads a file's lines so;
// splitBoundedLine does the same for a text already in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "floor/settings.h"

namespace kivron {

/// True for a line that LineReader gave up to a NUL byte.
inline bool hasNulByte(std::string_view line) {
  return line.find('\0') != std::string_view::npos;
}

/// True for a line that LineReader or splitBoundedLine cut at the bound.
inline bool lineTooLong(std::string_view line, std::size_t longest = settings::kLongestLineBytes) {
  return line.size() > longest;
}

/// The line of `text` that starts at `at`, as LineReader would read it; `at` is moved past
/// the line's end. Gives false when `at` is at the end of `text`.
bool splitBoundedLine(std::string_view text, std::size_t& at, std::string_view& line,
                      std::size_t longest = settings::kLongestLineBytes);

/// The message for a line cut at the bound.
std::string longLineText(std::size_t longest = settings::kLongestLineBytes);

}  // namespace kivron
