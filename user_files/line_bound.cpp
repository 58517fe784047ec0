/*
 * Cuts a text in memory into lines without copying them: the caller calls again with the same
 * offset until it gets false.
 */
#include "user_files/line_bound.h"

#include <algorithm>

namespace kivron {

bool splitBoundedLine(std::string_view text, std::size_t& at, std::string_view& line,
                      std::size_t longest) {
  if (at >= text.size()) return false;
  const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
  // The byte past `longest` tells a cut line from one that just fits.
  line = text.substr(at, std::min(end - at, longest + 1));
  at = end;
  if (at < text.size() && text[at] == '\r') ++at;
  if (at < text.size() && text[at] == '\n' && (at == end || text[end] == '\r')) ++at;
  return true;
}

std::string longLineText(std::size_t longest) {
  return "longer than " + std::to_string(longest) + " bytes: not a line of this file";
}

}  // namespace kivron
