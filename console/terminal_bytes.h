// The smallest pieces of what the program sends to a terminal: how one PC code is shown
// (its glyph), and the cursor moves. The page renderer and the answer echo both build their
// bytes from these; nothing here writes anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kivron {

/// How one PC code goes to the terminal: its Unicode glyph under a UTF-8 locale; otherwise
/// the byte itself, except control codes, which would act on the terminal instead of showing.
struct GlyphEncoder {
  bool utf8 = false;
  void append(std::string& out, std::uint8_t code) const;
};

/// A move along the row the cursor stands on by `step` columns (not 0): a backspace for one
/// to the left, else ESC [ n C or ESC [ n D, the count left out for one.
void appendColumnStep(std::string& out, int step);

/// An absolute move to (row, column), counted from 1: ESC [ row ; column H.
void appendPosition(std::string& out, int row, int column);

/// True when the terminal named by TERM `term` erases to the end of a row (ESC [ K) and
/// inserts and deletes characters (ESC [ n @, ESC [ n P): the xterm family and the terminals
/// that follow it (tmux, screen, rxvt, the Linux console, PuTTY, VTE, konsole and the like).
/// A dumb terminal, a VT100 and a name not known here get the cells written instead.
bool terminalHasEditingSequences(std::string_view term);

}  // namespace kivron
