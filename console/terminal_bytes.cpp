#include "console/terminal_bytes.h"

#include <cstring>

#include "floor/code_page.h"

namespace kivron {

void GlyphEncoder::append(std::string& out, std::uint8_t code) const {
  if (codeset && !utf8) {
    const std::uint8_t byte = codeset->byteFor(code);
    out += byte != 0 ? static_cast<char>(byte) : '?';
  } else if (code >= 32 && code < 127) {
    out += static_cast<char>(code);  // ASCII is itself in UTF-8 and as a byte alike
  } else if (utf8) {
    char bytes[4];
    const int n = appendUtf8(unicodeForCode(code), bytes);
    out.append(bytes, static_cast<std::size_t>(n));
  } else {
    out += code < 160 ? '?' : static_cast<char>(code);  // a control code, or a C1 control
  }
}

namespace {

// Whether `bytes` hold a byte of 128 or more, 64 bytes at a time: a screenful of redirected
// text is looked at in under a hundred steps.
bool hasHighByte(std::string_view bytes) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  std::uint64_t high = 0;
  std::size_t i = 0;
  for (; i + 64 <= bytes.size(); i += 64) {
    std::uint64_t words[8];
    std::memcpy(words, bytes.data() + i, sizeof words);
    high |= (words[0] | words[1]) | (words[2] | words[3]) | (words[4] | words[5]) |
            (words[6] | words[7]);
  }
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    high |= word;
  }
  for (; i < bytes.size(); ++i) high |= static_cast<unsigned char>(bytes[i]);
  return (high & kHighBits) != 0;
}

}  // namespace

std::string_view PlainTextEncoder::encode(std::string_view bytes) {
  if (utf8_ == Answer::Other || !hasHighByte(bytes)) return bytes;
  if (utf8_ == Answer::NotAsked) {
    utf8_ = utf8Locale_() ? Answer::Utf8 : Answer::Other;
    if (utf8_ == Answer::Other) return bytes;
  }
  encoded_.clear();
  appendUtf8Text(encoded_, bytes);
  return encoded_;
}

void appendColumnStep(std::string& out, int step) {
  if (step == -1) {
    out += '\b';
    return;
  }
  out += "\x1b[";
  // -3 gives ESC [ 3 D; a step of 0 would get no count and so move one column right.
  if (step < -1 || step > 1) out += std::to_string(step < 0 ? -step : step);
  out += step < 0 ? 'D' : 'C';
}

void appendPosition(std::string& out, int row, int column) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

bool terminalHasEditingSequences(std::string_view term) {
  // A family's name alone, or followed by '-' or '.' and a variant (xterm-256color,
  // screen.xterm-256color): the families whose terminfo entries all carry el, ich and dch.
  static constexpr std::string_view kFamilies[] = {
      "xterm",   "tmux",    "screen",    "rxvt",   "linux",       "putty", "vte",
      "gnome",   "konsole", "alacritty", "kitty",  "xterm-kitty", "foot",  "st",
      "wezterm", "iterm",   "iterm2",    "mintty", "vt102",       "vt220", "vt320",
      "vt420",   "vt520",   "ansi",      "cygwin", "Eterm",       "mlterm"};
  for (std::string_view family : kFamilies) {
    if (term == family) return true;
    // The size test keeps the index after the name in range; the separator keeps "st" from
    // matching "sterm".
    if (term.size() > family.size() && term.substr(0, family.size()) == family &&
        (term[family.size()] == '-' || term[family.size()] == '.')) {
      return true;
    }
  }
  return false;
}

}  // namespace kivron
