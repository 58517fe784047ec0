// The PC character set (code page 437) against Unicode: how each code is shown on a UTF-8
// terminal, and which code a typed Unicode character stands for. Codes 1 to 31 and 127 are
// their PC glyphs, as the line editor shows control characters.
#pragma once

#include <cstdint>

namespace kivron {

/// The Unicode character that shows PC code `code` (0 shows as a blank).
char32_t unicodeForCode(std::uint8_t code);

/// The PC code of Unicode character `c`, or -1 when the PC character set has none.
int codeForUnicode(char32_t c);

/// Appends the UTF-8 form of `c` to `out` (at most 4 bytes); gives the byte count.
int appendUtf8(char32_t c, char* out);

}  // namespace kivron
