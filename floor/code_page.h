// The PC character set (code page 437) against Unicode: how each code is shown on a UTF-8
// terminal, and which code a typed Unicode character stands for; UTF-8 both ways. Codes 1 to 31 and
// 127 are their PC glyphs, as the line editor shows control characters. Against a single-byte
// codeset (ISO-8859-1, ASCII, ...) the PC set meets a CodesetTable; reading the locale and
// converting through iconv belong to the platform (locale_characters.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kivron {

/// The Unicode character that shows PC code `code` (0 shows as a blank).
char32_t unicodeForCode(std::uint8_t code);

/// The PC code of Unicode character `c`, or -1 when the PC character set has none.
int codeForUnicode(char32_t c);

/// Appends the UTF-8 form of `c` to `out` (at most 4 bytes); gives the byte count.
int appendUtf8(char32_t c, char* out);

/// Appends `codes` to `out` as UTF-8 text: each code of 128 or more as its PC character, every
/// byte below 128 (ASCII, line ends and control bytes) as it is.
void appendUtf8Text(std::string& out, std::string_view codes);

/// A single-byte codeset against the PC set: the byte that shows each PC character, and the PC
/// code of each byte of 128 or more that is typed. Only printable bytes stand for codes: the
/// glyphs of codes 1 to 31 and 127 (§ and ¶ among them) have a byte where the codeset has the
/// character, never a control byte, which would act on the terminal instead of showing.
struct CodesetTable {
  /// The byte of each PC code, or 0 where the codeset lacks its character.
  std::array<std::uint8_t, 256> byteForCode{};
  /// The PC code of each byte 128 to 255 (at byte - 128), or 0 where the PC set has none.
  std::array<std::uint8_t, 128> codeForHighByte{};

  /// The byte that shows `code` on a terminal of this codeset, or 0 when there is none.
  std::uint8_t byteFor(std::uint8_t code) const { return byteForCode[code]; }
  /// The PC code of a typed byte of 128 or more, or -1 when the PC set has none.
  int codeFor(std::uint8_t byte) const {
    const std::uint8_t code = codeForHighByte[byte & 0x7F];
    return code == 0 ? -1 : code;
  }
};

/// ASCII, the codeset of the C and POSIX locales: 32 to 126 show as themselves, nothing else.
CodesetTable asciiCodeset();

/// The table of a codeset from `convert(code, bytes)`, which writes the codeset's form of PC
/// character `code` (1 to 255: the glyph of codes 1 to 31 and 127, the character of the others)
/// into `bytes` (room for 8) and gives its length, or -1 when the codeset lacks it. A character
/// that takes more than one byte is taken as lacking: a multi-byte codeset can then still show
/// ASCII in one cell each. A byte of 128 to 159 shows nothing either: those are the C1 controls,
/// which terminals act on even where the codeset puts characters; such a byte is still read back
/// when it is typed.
template <class Convert>
CodesetTable buildCodesetTable(Convert&& convert) {
  CodesetTable table;
  for (int code = 1; code < 256; ++code) {
    char bytes[8];
    if (convert(code, bytes) != 1) continue;
    const auto byte = static_cast<std::uint8_t>(bytes[0]);
    if (byte < 32 || byte == 127) continue;  // a control: nothing to show, nothing to type
    if (byte >= 128) table.codeForHighByte[byte - 128] = static_cast<std::uint8_t>(code);
    if (byte < 128 || byte >= 160) table.byteForCode[code] = byte;
  }
  return table;
}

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
