// The page on a terminal, as bytes: every change of the TextPage turned into the control
// sequences and glyphs that make a terminal show the same, sent to a ByteSink once per
// update. This file owns the scroll region, the cursor's visibility and shape, the choice of
// the shortest cursor move, and the whole-page redraw. It writes to no descriptor and knows
// no signal; the platform (terminal_console.cpp) gives it the terminal as its sink.
//
// Control sequences it sends (xterm, tmux, screen and the Linux console all take them):
//   ESC [ row ; col H     cursor position (CUP)
//   ESC [ n C / n D, BS   cursor forward / back along the row
//   ESC [ 2 J             erase the whole screen
//   ESC [ 2 K             erase one row (with the cursor on it)
//   ESC [ top ; bottom r  scroll region (DECSTBM): the text window, so that a line feed at
//                         its last row scrolls it and leaves the label row alone
//   LF                    at the window's last row: scrolls the window up by one row
//   ESC [ ? 25 l / h      hide / show the cursor
//   ESC [ 3 SP q          blinking underline cursor (overwrite mode)
//   ESC [ 1 SP q          blinking block cursor (insert mode)
//   ESC [ ? 2 c, ? 6 c    the same two shapes on the Linux console, which has no DECSCUSR
//   BEL                   the beep
#pragma once

#include <string>
#include <string_view>

#include "console/byte_sink.h"
#include "console/terminal_bytes.h"
#include "console/text_page.h"

namespace kivron {

class PageRenderer final : public PageMirror {
 public:
  struct Options {
    GlyphEncoder encoder;
    bool linuxConsole = false;  // cursor shapes in the Linux console's own sequences
  };

  /// Renders `page` to `out`; both must outlive the renderer.
  PageRenderer(ByteSink& out, const TextPage& page, Options options)
      : out_(out), page_(page), options_(options) {}

  /// The first update: the text window as scroll region, the cursor hidden.
  void start();

  void cellChanged(int row, int column, std::uint8_t code) override;
  void rowsScrolled(int firstRow, int lastRow) override;
  void rowsCleared(int firstRow, int lastRow) override;
  void beep() override;
  void flush(int row, int column, CursorShape shape) override;

  /// A report: its characters and line ends sent as they are, from (row, column) where the
  /// page's cursor stood; the page itself has already taken the text. The cursor then stands
  /// at (endRow, endColumn); a column past the edge leaves it unknown.
  void writeThrough(int row, int column, std::string_view text, int endRow, int endColumn);

  /// The terminal may show anything now (the process was stopped and continued): the next
  /// flush writes the whole page again.
  void redrawOnNextFlush() { redrawPending_ = true; }

  /// Where the cursor is to stand when the terminal is given back: where the last output
  /// left it, not where drawing happened to leave the terminal's own cursor.
  int handBackRow() const { return handBackRow_; }
  int handBackColumn() const { return handBackColumn_; }

 private:
  std::string shapeSequence(CursorShape shape) const;
  /// Moves the terminal's cursor with the shortest sequence: a relative move along the row
  /// it is known to stand on, else an absolute position. Only the absolute jumps count as
  /// the cursor wandering about.
  void moveTo(int row, int column);
  void redraw();
  void send();

  ByteSink& out_;
  const TextPage& page_;
  Options options_;
  std::string pending_;  // the bytes of the update being built
  int row_ = -1;         // where the terminal's cursor stands; -1: not known
  int column_ = -1;
  int moves_ = 0;
  CursorShape shown_ = CursorShape::Hidden;
  CursorShape lastShape_ = CursorShape::Hidden;
  bool redrawPending_ = false;
  int handBackRow_ = 1;
  int handBackColumn_ = 1;
};

}  // namespace kivron
