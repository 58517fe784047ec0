// The answer line as bytes for the controlling terminal while standard output is redirected:
// laid out as the page lays out its own answer line, from the start of a row and on over as
// many rows as it needs, rewritten only where it changed, sent to a ByteSink. This file owns
// the layout and the shortest bytes that change it; it writes to no descriptor.
//
// Where the rows stand on the terminal is not known, so every move is relative: CR (to the
// row's start), LF (down a row, scrolling at the bottom; after a CR, or at the row's start, or
// alone where the terminal's output processing adds the CR),
// ESC [ n A (up), and the moves along a row of terminal_bytes.h. Besides glyphs it sends
// ESC [ K (erase to the end of the row), ESC [ J (erase to the end of the screen, when the
// line had rows below), BEL (the beep), and the cursor shapes of the page: ESC [ 3 SP q
// underline in overwrite mode, ESC [ 1 SP q block in insert mode (ESC [ ? 2 c and ESC [ ? 6 c
// on the Linux console), and ESC [ 0 SP q (ESC [ ? 0 c), the terminal's own shape, once the
// line is finished.
#pragma once

#include <string>
#include <string_view>

#include "console/line_editor.h"
#include "console/terminal_bytes.h"
#include "floor/byte_sink.h"

namespace kivron {

class EchoRenderer final : public LineEcho {
 public:
  /// Shows the line on a terminal of `columns` columns; `out` must outlive the renderer.
  /// `lineFeedReturns`: the terminal's output processing turns LF into CR LF (OPOST and
  /// ONLCR), so that a line feed alone goes to the start of the next row.
  EchoRenderer(ByteSink& out, GlyphEncoder encoder, int columns, bool linuxConsole = false,
               bool lineFeedReturns = false);

  /// A row holds one column fewer than the terminal has, so that the cursor never stands
  /// past the right edge, where terminals differ (the pending wrap): the terminal's own
  /// wrap never comes into play. The line goes on at the start of the next row; a cursor
  /// just past a full row stands at the start of the next, as on the page.
  void show(std::string_view line, int cursor, CursorShape shape) override;
  /// The cursor goes to the start of the row below the line's last row: the whole answer
  /// stays to be seen, and the next one begins below it.
  void finish() override;
  void beep() override;

  /// The terminal took a new width: the next showing lays the line out again for it, from
  /// its first row.
  void setColumns(int columns);

  /// True while the row holds characters of a line not yet finished: a line cut short there
  /// is to be ended before the terminal is given back. Cursor moves, erases and shapes put
  /// no character on the row, so an echo that has only set its cursor's shape is not mid-line.
  bool midLine() const { return midLine_; }

 private:
  int rowOf(int position) const { return position / room_; }
  int columnOf(int position) const { return position % room_; }
  /// To the cell of line position `position`, from where the cursor is known to stand.
  void moveTo(std::string& out, int position);
  /// Down `rows` rows, to the start of the row.
  void down(std::string& out, int rows);

  /// The shape's sequence when it differs from the one shown.
  void setShape(std::string& out, CursorShape shape);

  ByteSink& out_;
  GlyphEncoder encoder_;
  bool linuxConsole_;
  bool lineFeedReturns_;
  CursorShape shape_ = CursorShape::Hidden;  // Hidden: the terminal's own shape
  int room_;                                 // characters on one row
  std::string shown_;                        // the codes the terminal shows for the line
  bool shownValid_ = false;
  bool laidOutAgain_ = false;  // the width changed since the last showing
  int row_ = 0;                // the cursor's row, counted from the line's first row
  int column_ = 0;             // the cursor's column, from 0; -1 when not known
  bool midLine_ = false;
};

}  // namespace kivron
