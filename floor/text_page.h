// The text page: the program's own model of the screen, its characters (PC codes), its
// cursor and the cursor's shape. Everything that shows text on the screen changes this page;
// a PageMirror, when one is attached, passes each change on to a real terminal. Tests read
// the page directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kivron {

enum class CursorShape : std::uint8_t {
  Hidden,
  Underline,  // overwrite mode
  Block,      // insert mode
};

/// Receives every change of a TextPage. Rows and columns count from 1.
class PageMirror {
 public:
  virtual ~PageMirror() = default;
  virtual void cellChanged(int row, int column, std::uint8_t code) = 0;
  /// Rows firstRow+1..lastRow moved up by one row; lastRow is now blank.
  virtual void rowsScrolled(int firstRow, int lastRow) = 0;
  virtual void rowsCleared(int firstRow, int lastRow) = 0;
  virtual void beep() = 0;
  /// The page has taken a new size (TextPage::resize): what the terminal shows is to be
  /// drawn anew, whole, at the next flush.
  virtual void pageResized() {}
  /// The end of one update: the cursor is to stand at (row, column) with `shape`, and
  /// everything collected is to be shown now.
  virtual void flush(int row, int column, CursorShape shape) = 0;
};

/// A page of `rows` rows by `columns` columns. The last row is the function-key label row;
/// the rows above it are the text window, where output, scrolling and clearing happen. A page
/// shorter than the program's own screen (settings::kFullPageRows) has no row to spare: its
/// last row belongs to the window while the labels are off.
class TextPage {
 public:
  /// At least 1 column and 2 rows, whatever is asked for.
  TextPage(int columns, int rows);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  /// The last row of the text window.
  int windowRows() const { return labelRowReserved() ? rows_ - 1 : rows_; }
  /// True when the last row is the label row, shown or not.
  bool labelRowReserved() const;

  /// Takes a new size, keeping what it can. Rows keep their place counted from the top and
  /// are cut at the new width or filled with blanks; when the window ends above the cursor,
  /// the rows above move up (the top ones are lost) until the cursor's row is the window's
  /// last; the labels, when shown, go to the new last row. Gives the number of rows the
  /// text moved up, and tells the mirror, which draws the whole page again.
  int resize(int columns, int rows);
  /// The rows the text moved up at the last resize.
  int lastResizeShift() const { return resizeShift_; }
  /// Where the text before the line being edited ends once the page has been laid out again
  /// at a new size (PageScreen::takeSize): the line editor starts its line there again. Taken
  /// once; without one, the line's start moves with the rows (lastResizeShift).
  struct Place {
    int row;
    int column;
  };
  void setRelaidLineStart(Place start) {
    relaidLineStart_ = start;
    hasRelaidLineStart_ = true;
  }
  bool takeRelaidLineStart(Place& start) {
    if (!hasRelaidLineStart_) return false;
    hasRelaidLineStart_ = false;
    start = relaidLineStart_;
    return true;
  }

  /// A line editor is working on the page (line_editor.h): a new size is then taken only
  /// while it waits for a key, and handed to it as KeyKind::Resize, so that it lays the line
  /// out again.
  void setLineEditing(bool editing) { lineEditing_ = editing; }
  bool lineEditing() const { return lineEditing_; }

  std::uint8_t cell(int row, int column) const;
  /// The codes of a whole row, all columns.
  std::string rowText(int row) const;
  /// True when every cell of the row is a blank.
  bool rowBlank(int row) const;

  /// Sets one cell; positions outside the page are ignored.
  void put(int row, int column, std::uint8_t code);
  void clearRows(int firstRow, int lastRow);
  /// Scrolls the text window up by one row; its last row becomes blank. The label row stays.
  void scrollWindow();
  /// A line end from `row`: the row below it, or, from the window's last row (or below it),
  /// that last row after the window scrolled by one.
  int lineFeed(int row);

  /// The cursor; a column past the right edge is shown on the last column.
  void setCursor(int row, int column);
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  void setCursorShape(CursorShape shape) { cursorShape_ = shape; }
  CursorShape cursorShape() const { return cursorShape_; }

  /// Blanks the text window and the label row (which shows its labels again while it is on).
  void clearScreen();

  /// The function-key label row: one 8-column field for each of keys 1 to 10, numbers only.
  /// On a short page the labels take the window's last row: whoever shows them scrolls the
  /// window first when that row is in use (see rowBlank).
  void setLabelRowShown(bool shown);
  bool labelRowShown() const { return labelRowShown_; }

  /// The console bell.
  void beep();
  int beepCount() const { return beeps_; }

  /// Shows the changes made since the last flush.
  void flush();

  void setMirror(PageMirror* mirror) { mirror_ = mirror; }
  PageMirror* mirror() const { return mirror_; }

 private:
  void drawLabels();
  /// Where row `row` starts in cells_.
  std::ptrdiff_t offset(int row) const { return static_cast<std::ptrdiff_t>(row - 1) * columns_; }

  int columns_;
  int rows_;
  std::vector<std::uint8_t> cells_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  CursorShape cursorShape_ = CursorShape::Hidden;
  int beeps_ = 0;
  bool labelRowShown_ = false;
  int resizeShift_ = 0;
  Place relaidLineStart_{1, 1};
  bool hasRelaidLineStart_ = false;
  bool lineEditing_ = false;
  PageMirror* mirror_ = nullptr;
};

}  // namespace kivron
