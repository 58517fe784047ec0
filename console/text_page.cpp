/*
 * Keeps the page as one array of character codes, row after row, and reports what changes to the
 * mirror, if there is one. The array is changed before the mirror is told, so a mirror that reads
 * the page back finds the new contents. Cursor moves are not reported by themselves; flush hands
 * over the position and shape.
 */
#include "console/text_page.h"

#include <algorithm>

namespace kivron {

// At least one column, and at least two rows: a text window and the label row below it.
TextPage::TextPage(int columns, int rows)
    : columns_(std::max(columns, 1)),
      rows_(std::max(rows, 2)),
      cells_(static_cast<std::size_t>(columns_ * rows_), ' ') {}

std::uint8_t TextPage::cell(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return ' ';
  // Rows and columns count from 1: with 80 columns, row 2, column 1 is index 80.
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

std::string TextPage::rowText(int row) const {
  std::string text;
  text.reserve(static_cast<std::size_t>(columns_));
  for (int column = 1; column <= columns_; ++column) text += static_cast<char>(cell(row, column));
  return text;
}

void TextPage::put(int row, int column, std::uint8_t code) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return;
  std::uint8_t& c = cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  // A cell that already holds the code is not reported, so writing the same text again causes no
  // output.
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
  // The ranges overlap, which std::copy allows because the destination starts before the source.
  std::copy(cells_.begin() + offset(2), cells_.begin() + offset(last + 1), cells_.begin());
  std::fill(cells_.begin() + offset(last), cells_.begin() + offset(last + 1), ' ');
  if (mirror_) mirror_->rowsScrolled(1, last);
}

// Returns the row to go on at. On the last window row or below it the window scrolls and the row
// stays the window's last, so text never runs into the label row.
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
  // The clear has wiped the label row too, so its numbers are put back.
  if (labelRowShown_) setLabelRowShown(true);
}

void TextPage::setLabelRowShown(bool shown) {
  labelRowShown_ = shown;
  // Keys 1 to 10, as many as fit in 8-column fields; no key has a label text, so each field
  // is its number followed by blanks.
  const int fields = std::min(10, columns_ / 8);
  // With 80 columns there are 10 fields: column 73 gives field 9, offset 0, the "1" of key 10, and
  // column 74 its "0". With 40 columns only keys 1 to 5 appear. When not shown, every column gets
  // a blank.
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
