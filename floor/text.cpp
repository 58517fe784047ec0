/*
 * Compares, measures and upper-cases byte strings by plain byte values, using no locale, and
 * leaves its arguments unmodified.
 */
#include "floor/text.h"

namespace kivron {

Text toUpperCase(std::string_view text) {
  Text upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool textsEqual(std::string_view a, std::string_view b) {
  return a == b;
}

std::size_t textLength(std::string_view text) {
  return text.size();
}

}  // namespace kivron
