/*
 * Keeps the screen as one array of character codes, row after row, and tells an attached mirror of
 * changes as they are made. Single cells go through put, which the label drawing uses too;
 * clearing and scrolling work on whole rows and are reported as one event. A resize rebuilds the
 * array and announces the new size last. Cursor position and shape reach the mirror only at flush.
 */
#include "floor/text_page.h"

#include <algorithm>

#include "floor/settings.h"

namespace kivron {

// At least one column, and at least two rows: a text window and the label row below it.
TextPage::TextPage(int columns, int rows)
    : columns_(std::max(columns, 1)),
      rows_(std::max(rows, 2)),
      cells_(static_cast<std::size_t>(columns_ * rows_), ' ') {}

std::uint8_t TextPage::cell(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return ' ';
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

// Reading through cell makes a row outside the page come out as blanks of full width.
std::string TextPage::rowText(int row) const {
  std::string text;
  text.reserve(static_cast<std::size_t>(columns_));
  for (int column = 1; column <= columns_; ++column) text += static_cast<char>(cell(row, column));
  return text;
}

bool TextPage::rowBlank(int row) const {
  if (row < 1 || row > rows_) return true;
  return std::all_of(cells_.begin() + offset(row), cells_.begin() + offset(row + 1),
                     [](std::uint8_t c) { return c == ' '; });
}

bool TextPage::labelRowReserved() const {
  return labelRowShown_ || rows_ >= settings::kFullPageRows;
}

int TextPage::resize(int columns, int rows) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 2);
  resizeShift_ = 0;
  if (columns == columns_ && rows == rows_) return 0;
  // Measured before rows_ changes, because windowRows depends on it. The copy below stops at this
  // row, which keeps a reserved label row out of the text.
  const int oldWindowRows = windowRows();
  const int oldColumns = columns_;
  std::vector<std::uint8_t> old(static_cast<std::size_t>(columns * rows), ' ');
  old.swap(cells_);
  columns_ = columns;
  rows_ = rows;
  const int newWindowRows = windowRows();
  // A cursor below the window counts as on its last row. With the cursor on row 20 and a new
  // window of 15 rows the shift is 5: old row 6 becomes row 1, and row 20 becomes row 15.
  const int shift = std::max(0, std::min(cursorRow_, oldWindowRows) - newWindowRows);
  const int kept = std::min(columns_, oldColumns);
  for (int row = 1 + shift; row <= oldWindowRows; ++row) {
    const int to = row - shift;
    if (to > newWindowRows) break;
    // The old cells are still laid out at the old width, while offset already uses the new one.
    const auto from = old.begin() + static_cast<std::ptrdiff_t>(row - 1) * oldColumns;
    std::copy(from, from + kept, cells_.begin() + offset(to));
  }
  cursorRow_ = std::clamp(cursorRow_ - shift, 1, rows_);
  cursorColumn_ = std::clamp(cursorColumn_, 1, columns_);
  if (labelRowShown_) drawLabels();
  resizeShift_ = shift;
  if (mirror_) mirror_->pageResized();
  return shift;
}

void TextPage::put(int row, int column, std::uint8_t code) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return;
  std::uint8_t& c = cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  // Rewriting the same code sends nothing to the mirror.
  if (c == code) return;
  c = code;
  if (mirror_) mirror_->cellChanged(row, column, code);
}

void TextPage::clearRows(int firstRow, int lastRow) {
  firstRow = std::max(firstRow, 1);
  lastRow = std::min(lastRow, rows_);
  if (firstRow > lastRow) return;
  std::fill(cells_.begin() + offset(firstRow), cells_.begin() + offset(lastRow + 1), ' ');
  if (mirror_) mirror_->rowsCleared(firstRow, lastRow);
}

void TextPage::scrollWindow() {
  const int last = windowRows();
  // The ranges overlap, which std::copy allows here because the destination starts before the
  // source.
  std::copy(cells_.begin() + offset(2), cells_.begin() + offset(last + 1), cells_.begin());
  std::fill(cells_.begin() + offset(last), cells_.begin() + offset(last + 1), ' ');
  if (mirror_) mirror_->rowsScrolled(1, last);
}

int TextPage::lineFeed(int row) {
  if (row < windowRows()) return row + 1;
  scrollWindow();
  return windowRows();
}

void TextPage::setCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, rows_);
  cursorColumn_ = std::clamp(column, 1, columns_);
}

void TextPage::clearScreen() {
  clearRows(1, rows_);
  // The clearing above erased the labels as well, so they are drawn again.
  if (labelRowShown_) setLabelRowShown(true);
}

void TextPage::setLabelRowShown(bool shown) {
  // On a short page this flag also moves the window's last row. Hiding the labels blanks that row;
  // text they replaced does not return.
  labelRowShown_ = shown;
  drawLabels();
}

void TextPage::drawLabels() {
  const bool shown = labelRowShown_;
  // Keys 1 to 10, as many as fit in 8-column fields; no key has a label text, so each field
  // is its number followed by blanks.
  const int fields = std::min(10, columns_ / 8);
  // Column 73 gives field 9 and offset 0, so key 10 puts its 1 there and its 0 in column 74.
  // Columns past the last whole field are blanked.
  for (int column = 1; column <= columns_; ++column) {
    std::uint8_t code = ' ';
    const int field = (column - 1) / 8;
    const int offset = (column - 1) % 8;
    if (shown && field < fields) {
      const int key = field + 1;
      if (key < 10 && offset == 0) code = static_cast<std::uint8_t>('0' + key);
      if (key == 10 && offset == 0) code = '1';
      if (key == 10 && offset == 1) code = '0';
    }
    put(rows_, column, code);
  }
}

void TextPage::beep() {
  ++beeps_;
  if (mirror_) mirror_->beep();
}

void TextPage::flush() {
  if (mirror_) mirror_->flush(cursorRow_, cursorColumn_, cursorShape_);
}

}  // namespace kivron
