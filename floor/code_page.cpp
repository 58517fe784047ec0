/*
 * Converts between the one-byte codes of the PC screen, Unicode code points and UTF-8.
 * unicodeForCode and codeForUnicode read the same tables in opposite directions, and
 * appendUtf8Text encodes a whole text of codes with appendUtf8. Utf8Decoder works the other way, a
 * byte at a time: begin takes the lead byte, then next takes each continuation until a step is
 * Complete or Invalid.
 */
#include "floor/code_page.h"

namespace kivron {
namespace {

// Codes 0 to 31 and 127 are the glyphs of the PC text screen, 128 to 255 its accented
// letters, box drawing and mathematical signs. 32 to 126 are ASCII.
constexpr char32_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0-7
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8-15
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16-23
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24-31
};

// The place of an entry is its meaning: index plus 128 is the code, so moving one changes both
// directions of the conversion.
constexpr char32_t kHighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

constexpr char32_t kHouse = 0x2302;  // code 127

}  // namespace

char32_t unicodeForCode(std::uint8_t code) {
  if (code < 32) return kLowGlyphs[code];
  if (code == 127) return kHouse;
  if (code >= 128) return kHighGlyphs[code - 128];
  return code;
}

int codeForUnicode(char32_t c) {
  if (c >= 32 && c < 127) return static_cast<int>(c);
  if (c == kHouse) return 127;
  // A control character typed as such keeps its code; the editor decides what it does.
  if (c < 32) return static_cast<int>(c);
  // -1 is returned only after both tables have been searched, so it means that no code shows this
  // character.
  for (int i = 0; i < 128; ++i) {
    if (kHighGlyphs[i] == c) return 128 + i;
  }
  // Starts at 1 because code 0 shares its glyph with the space, which has already been returned as
  // 32.
  for (int i = 1; i < 32; ++i) {
    if (kLowGlyphs[i] == c) return i;
  }
  return -1;
}

// Returns the number of bytes written, 1 to 4, without a terminator, so `out` needs room for four.
// For example, 0x2302 takes the three-byte branch and becomes E2 8C 82.
int appendUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Only codes from 128 up are translated. Codes 0 to 31 and 127 pass through as control bytes,
// where unicodeForCode would give their glyphs.
void appendUtf8Text(std::string& out, std::string_view codes) {
  // The runs of ASCII between two PC characters are copied whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const auto code = static_cast<std::uint8_t>(codes[i]);
    if (code < 0x80) continue;
    out.append(codes.data() + run, i - run);
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(appendUtf8(kHighGlyphs[code - 128], bytes)));
    run = i + 1;
  }
  // The run after the last PC character, or the whole text when there was none.
  out.append(codes.data() + run, codes.size() - run);
}

CodesetTable asciiCodeset() {
  return buildCodesetTable([](int code, char* bytes) {
    // -1 marks a code that has no bytes in this codeset: the control codes, 127 and everything
    // above.
    if (code < 32 || code >= 127) return -1;
    bytes[0] = static_cast<char>(code);
    return 1;
  });
}

// Leads 0xC0 and 0xC1 could only begin overlong forms, and those above 0xF4 would pass 0x10FFFF.
// ASCII bytes and stray continuations are Invalid here as well.
Utf8Decoder::Step Utf8Decoder::begin(std::uint8_t lead) {
  lowest_ = 0x80;
  highest_ = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuationsLeft_ = 1;
    codePoint_ = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuationsLeft_ = 2;
    codePoint_ = lead & 0x0F;
    // The first continuation is narrowed for four leads: after 0xE0 and 0xF0 to refuse overlong
    // forms, after 0xED to refuse the surrogates, after 0xF4 to stay within 0x10FFFF.
    if (lead == 0xE0) lowest_ = 0xA0;
    if (lead == 0xED) highest_ = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuationsLeft_ = 3;
    codePoint_ = lead & 0x07;
    if (lead == 0xF0) lowest_ = 0x90;
    if (lead == 0xF4) highest_ = 0x8F;
  } else {
    continuationsLeft_ = 0;
    return Step::Invalid;
  }
  return Step::Pending;
}

Utf8Decoder::Step Utf8Decoder::next(std::uint8_t byte) {
  if (continuationsLeft_ == 0 || byte < lowest_ || byte > highest_) {
    // With nothing left to expect, further calls stay Invalid until begin accepts a new lead.
    continuationsLeft_ = 0;
    return Step::Invalid;
  }
  // After lead E2 the value is 2; byte 8C makes it 0x8C, still Pending, and byte 82 makes it
  // 0x2302, Complete.
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  // The narrowed range held for the first continuation only; later ones may be anything from 0x80
  // to 0xBF.
  lowest_ = 0x80;
  highest_ = 0xBF;
  return --continuationsLeft_ > 0 ? Step::Pending : Step::Complete;
}

}  // namespace kivron
