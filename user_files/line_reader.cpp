/*
 * Reads a C stream byte by byte into bounded lines, and cuts a text in memory by the same rules.
 * Between calls LineReader keeps whether the rest of a cut line is still to be dropped and whether
 * a NUL byte has ended the reading.
 */
#include "user_files/line_reader.h"

namespace kivron {

bool LineReader::next(std::string& line, std::size_t& bytes) {
  line.clear();
  bytes = 0;
  if (ended_) return false;
  int c = 0;
  while ((c = std::getc(input_)) != EOF) {
    ++bytes;
    if (c == '\n' || c == '\r') {
      if (c == '\r') {
        const int after = std::getc(input_);
        if (after == '\n') {
          ++bytes;
        } else if (after != EOF) {
          // After a lone CR this byte belongs to the next line.
          std::ungetc(after, input_);
        }
      }
      if (!skipping_) return true;
      skipping_ = false;  // the end of the line cut before: the next line starts
      continue;
    }
    if (skipping_) continue;
    line += static_cast<char>(c);
    if (c == 0) {
      ended_ = true;
      return true;
    }
    // With a bound of 3, "abcdef" gives "abcd", and the next call drops "ef".
    if (line.size() > longest_) {
      skipping_ = true;
      return true;
    }
  }
  // If the input ends right after a dropped rest and its line end, an empty line is given to
  // report their bytes.
  return !line.empty() || (bytes > 0 && !skipping_);
}

bool splitBoundedLine(std::string_view text, std::size_t& at, std::string_view& line,
                      std::size_t longest) {
  if (at >= text.size()) return false;
  const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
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
