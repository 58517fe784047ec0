// The answer line as bytes for the controlling terminal while standard output is redirected:
// one row showing the part of the line around the cursor, rewritten only where it changed,
// sent to a ByteSink. This file owns which part of the line is shown and the shortest bytes
// that change the row; it writes to no descriptor.
//
// Besides glyphs and the moves of terminal_bytes.h it sends CR (to the row's start), CR LF
// (the line finished), ESC [ K (erase to the end of the row), BEL (the beep), and the cursor
// shapes of the page: ESC [ 3 SP q underline in overwrite mode, ESC [ 1 SP q block in insert
// mode (ESC [ ? 2 c and ESC [ ? 6 c on the Linux console), and ESC [ 0 SP q (ESC [ ? 0 c),
// the terminal's own shape, once the line is finished.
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
  EchoRenderer(ByteSink& out, GlyphEncoder encoder, int columns, bool linuxConsole = false);

  /// At most one column short of the row, so the terminal's own wrap never comes into play.
  /// The shown part stays put while the cursor is inside it, and jumps by half a row when
  /// the cursor leaves it, so that typing on past the edge does not redraw the row each time.
  void show(std::string_view line, int cursor, CursorShape shape) override;
  void finish() override;
  void beep() override;

  /// True while the row holds characters of a line not yet finished: a line cut short there
  /// is to be ended before the terminal is given back. Cursor moves, erases and shapes put
  /// no character on the row, so an echo that has only set its cursor's shape is not mid-line.
  bool midLine() const { return midLine_; }

 private:
  /// Along the row the echo stands on, from where the cursor is known to stand.
  void moveTo(std::string& out, int column);

  /// The shape's sequence when it differs from the one shown.
  void setShape(std::string& out, CursorShape shape);

  ByteSink& out_;
  GlyphEncoder encoder_;
  bool linuxConsole_;
  CursorShape shape_ = CursorShape::Hidden;  // Hidden: the terminal's own shape
  int room_;
  std::string shown_;  // the codes on the row since the last showing
  int shownStart_ = 0;
  bool shownValid_ = false;
  int column_ = 0;  // where the terminal's cursor stands on the row, from 0
  bool midLine_ = false;
};

}  // namespace kivron
