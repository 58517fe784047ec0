// The PC character set (code page 437) against Unicode: how each code is shown on a UTF-8
// terminal, and which code a typed Unicode character stands for; UTF-8 both ways. Codes 1 to 31 and
// 127 are their PC glyphs, as the line editor shows control characters.
#pragma once

#include <cstdint>

namespace kivron {

/// The Unicode character that shows PC code `code` (0 shows as a blank).
char32_t unicodeForCode(std::uint8_t code);

/// The PC code of Unicode character `c`, or -1 when the PC character set has none.
int codeForUnicode(char32_t c);

/// Appends the UTF-8 form of `c` to `out` (at most 4 bytes); gives the byte count.
int appendUtf8(char32_t c, char* out);

/// Reads UTF-8 one byte at a time. Overlong forms, surrogates and values past U+10FFFF are
/// refused at the byte that makes them so.
class Utf8Decoder {
 public:
  enum class Step : std::uint8_t {
    Pending,   // the character goes on
    Complete,  // codePoint() is the character
    Invalid,   // the byte cannot begin or continue a character; it is not taken
  };

  /// A byte of 128 or above that begins a character: Pending, or Invalid for a stray
  /// continuation byte or a lead byte that no character has.
  Step begin(std::uint8_t lead);
  /// The next byte of the character begun.
  Step next(std::uint8_t byte);
  char32_t codePoint() const { return codePoint_; }

 private:
  char32_t codePoint_ = 0;       // the bits gathered so far
  int continuationsLeft_ = 0;    // continuation bytes still to come
  std::uint8_t lowest_ = 0x80;   // the range of the next continuation byte, which keeps out
  std::uint8_t highest_ = 0xBF;  // overlong forms, surrogates and values past U+10FFFF
};

}  // namespace kivron
