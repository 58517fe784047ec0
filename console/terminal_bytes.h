// The smallest pieces of what the program sends to a terminal: how one PC code is shown
// (its glyph), and the cursor moves. The page renderer and the answer echo both build their
// bytes from these; nothing here writes to a descriptor. Redirected text in UTF-8 is here too
// (PlainTextEncoder): the same characters, for a file instead of a terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "floor/code_page.h"

namespace kivron {

/// How one PC code goes to the terminal: its Unicode glyph under a UTF-8 locale; under another
/// locale its byte in the locale's codeset, or one "?" where the codeset lacks it; with no
/// codeset, the byte itself. A control code never goes as itself: it would act on the
/// terminal instead of showing.
struct GlyphEncoder {
  bool utf8 = false;
  const CodesetTable* codeset = nullptr;  // the locale's, when it is not UTF-8; outlives this
  void append(std::string& out, std::uint8_t code) const;
};

/// Plain text for redirected standard output: in UTF-8 when the locale is, each PC code of 128
/// or more as its character; bytes below 128 and every byte under another locale pass as they
/// are. The locale is asked (`utf8Locale`) when the first such code comes and never again, so
/// that a run in ASCII never reads it. Meant for the gathered output, a few large pieces a run:
/// the look for a byte of 128 or more then costs next to nothing.
class PlainTextEncoder {
 public:
  explicit PlainTextEncoder(bool (*utf8Locale)()) : utf8Locale_(utf8Locale) {}
  /// The bytes to write for `bytes`: `bytes` itself, or their UTF-8 form, kept until the next
  /// call.
  std::string_view encode(std::string_view bytes);

 private:
  enum class Answer : std::uint8_t { NotAsked, Utf8, Other };
  bool (*utf8Locale_)();
  Answer utf8_ = Answer::NotAsked;
  std::string encoded_;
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
