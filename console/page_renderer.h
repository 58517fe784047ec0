// The page on a terminal, as bytes: every change of the TextPage turned into the control
// sequences and glyphs that make a terminal show the same, sent to a ByteSink once per
// update. This file owns the scroll region, the cursor's visibility and shape, the cheapest
// bytes for a change (cursor moves, rewritten cells, insert and delete of characters, erase
// to the end of a row), the whole-page redraw after a resize or a continue, and where the
// cursor stands when the terminal is given back. It writes to no descriptor and knows no
// signal; the platform (terminal_mirror.h) gives it the terminal as its sink.
//
// It keeps its own picture of what the terminal shows, and draws the changes of an update
// row by row when the update ends, before a scroll, and before a report goes through; a row
// is drawn before it scrolls, so every line of a listing reaches the terminal's scrollback.
//
// Control sequences it sends (xterm, tmux, screen and the Linux console all take them):
//   ESC [ row ; col H     cursor position (CUP); ESC [ row H for column 1, ESC [ H for 1;1
//   ESC [ n C / n D, BS   cursor forward / back along the row
//   CR, CR LF             to the start of the row, of the row below (inside the window only)
//   ESC [ 2 J             erase the whole screen
//   ESC [ K               erase to the end of the row (EL)          } only where the
//   ESC [ n @ / ESC [ n P insert / delete n characters (ICH / DCH)  } terminal has them
//   ESC [ top ; bottom r  scroll region (DECSTBM): the text window, so that a line feed at
//                         its last row scrolls it and leaves the label row alone; it homes
//                         the cursor
//   LF                    at the window's last row: scrolls the window up by one row
//   ESC [ ? 25 l / h      hide / show the cursor
//   ESC [ 3 SP q          blinking underline cursor (overwrite mode)
//   ESC [ 1 SP q          blinking block cursor (insert mode)
//   ESC [ ? 2 c, ? 6 c    the same two shapes on the Linux console, which has no DECSCUSR
//   BEL                   the beep
// A line feed always follows a CR or stands at column 1, so the bytes mean the same whether
// the terminal's output processing (ONLCR) is on or off.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal_bytes.h"
#include "floor/byte_sink.h"
#include "floor/text_page.h"

namespace kivron {

class PageRenderer final : public PageMirror {
 public:
  struct Options {
    GlyphEncoder encoder;
    bool linuxConsole = false;  // cursor shapes in the Linux console's own sequences
    /// The terminal has ESC [ K, ESC [ @ and ESC [ P (terminalHasEditingSequences); without
    /// them, cells are written instead.
    bool editingSequences = true;
  };

  /// Renders `page` to `out`; both must outlive the renderer. The terminal is taken to show
  /// a blank page until start().
  PageRenderer(ByteSink& out, const TextPage& page, Options options);

  /// The first update: the text window as scroll region, the cursor hidden.
  void start();

  void cellChanged(int row, int column, std::uint8_t code) override;
  void rowsScrolled(int firstRow, int lastRow) override;
  void rowsCleared(int firstRow, int lastRow) override;
  void beep() override;
  void pageResized() override;
  void flush(int row, int column, CursorShape shape) override;

  /// A report: its characters and line ends sent as they are, from (row, column) where the
  /// page's cursor stood; the page itself has already taken the text. The cursor then stands
  /// at (endRow, endColumn); a column past the edge leaves it unknown.
  void writeThrough(int row, int column, std::string_view text, int endRow, int endColumn);

  /// Sends what an update held back (its scrolls, see flush()): before the terminal is given
  /// back.
  void sendHeld();
  /// True while the last update's scrolls are held back: the terminal does not show them yet.
  bool holdsScrolls() const { return !pending_.empty(); }

  /// The terminal may show anything now (the process was stopped and continued): the next
  /// flush writes the whole page again.
  void redrawOnNextFlush() { redrawPending_ = true; }

  /// Where the cursor is to stand when the terminal is given back: column 1 of the first row
  /// below the last text at or after the page's cursor. It may be rows() + 1: the row below
  /// the screen, reached by a line feed from the last row.
  int handBackRow() const { return handBackRow_; }

 private:
  using Cells = std::vector<std::uint8_t>;
  struct Cursor {
    int row = -1;  // -1: not known
    int column = -1;
  };

  void sizeToPage();
  std::uint8_t& shownCell(int row, int column) {
    return shown_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }
  /// Sets the scroll region to the page's window when the terminal has another.
  void setRegion();
  /// Draws every row changed since it was last drawn.
  void drawChangedRows();
  void drawRow(int row);
  /// The bytes that make `shown` (the terminal's row `row`, from the cursor `at`) show
  /// `wanted`; `shown` and `at` are brought up to date.
  std::string rowUpdate(int row, Cells& shown, const std::uint8_t* wanted, Cursor& at) const;
  /// The cheapest bytes from `at` to (row, column); `cells` are the terminal's cells of that
  /// row, for a move that writes again the cells it passes.
  std::string move(const Cursor& at, int row, int column, const std::uint8_t* cells) const;
  std::string forward(int from, int to, const std::uint8_t* cells) const;
  void moveTo(int row, int column);
  std::string shapeSequence(CursorShape shape) const;
  void redraw();
  void noteHandBack();
  void send();

  ByteSink& out_;
  const TextPage& page_;
  Options options_;
  int columns_ = 0;
  int rows_ = 0;
  Cells shown_;                // what the terminal shows
  Cells wanted_;               // the page as the changes so far describe it
  std::vector<char> changed_;  // rows of wanted_ not yet drawn
  int region_ = 0;             // the last row of the terminal's scroll region; 0: not known
  std::string pending_;        // the bytes of the update being built
  // The scrolls that end pending_ (from scrollsStart_ to scrollsEnd_), and where the cursor
  // stood before them: a clear of the whole page right after them takes them back.
  std::size_t scrollsStart_ = 0;
  std::size_t scrollsEnd_ = 0;
  Cursor cursorBeforeScrolls_;
  Cursor cursor_;  // where the terminal's cursor stands
  int jumps_ = 0;  // moves to another row in this update
  CursorShape shownShape_ = CursorShape::Hidden;
  CursorShape lastShape_ = CursorShape::Hidden;
  bool redrawPending_ = false;
  int handBackRow_ = 1;
};

}  // namespace kivron
