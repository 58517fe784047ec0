// Texts of the program: sequences of bytes of the PC character set (code page 437), counted
// in characters. This file owns the three small text operations the questions rely on; the
// conversion of a text into a number lives in text_to_number.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kivron {

/// A text: bytes of the PC character set, one byte per character.
using Text = std::string;

/// A copy of `text` in which a to z are replaced by A to Z; every other code is unchanged
/// (accented letters, codes 128 and above, stay as they are).
Text toUpperCase(std::string_view text);

/// True when both texts have the same length and the same code at every position.
bool textsEqual(std::string_view a, std::string_view b);

/// The number of characters of `text`.
std::size_t textLength(std::string_view text);

}  // namespace kivron
