/*
 * Turns PC codes and cursor moves into terminal bytes, appended to the caller's string, and judges
 * by the TERM name alone whether editing sequences may be sent; no state is kept between calls.
 */
#include "console/terminal_bytes.h"

#include "console/code_page.h"

namespace kivron {

void GlyphEncoder::append(std::string& out, std::uint8_t code) const {
  if (utf8) {
    char bytes[4];
    const int n = appendUtf8(unicodeForCode(code), bytes);
    out.append(bytes, static_cast<std::size_t>(n));
  } else if (code < 32 || (code >= 127 && code < 160)) {
    // Codes 128 to 159 are control codes too in the ISO 8859 sets: 0x90 becomes "?", while 0xE1
    // goes out unchanged.
    out += '?';
  } else {
    out += static_cast<char>(code);
  }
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
