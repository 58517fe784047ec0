#include "console/line_editor.h"

#include <algorithm>
#include <string>

namespace kivron {

bool isWordCharacter(std::uint8_t code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
         (code >= 'a' && code <= 'z');
}

LineEditor::LineEditor(TextPage& page, int startRow, int startColumn, LineEcho* echo)
    : page_(page),
      echo_(echo),
      startRow_(std::max(startRow, 1)),
      startColumn_(std::clamp(startColumn, 1, page.columns() + 1)) {
  if (startColumn_ > page_.columns()) {
    // The prompt filled its row: the line begins on the next one.
    ++startRow_;
    startColumn_ = 1;
  }
  page_.setLineEditing(true);
  TextPage::Place stale{};
  page_.takeRelaidLineStart(stale);  // a new size taken before this line began is no start of it
  bringIntoWindow(0);
  show();
}

LineEditor::~LineEditor() {
  page_.setLineEditing(false);
}

// --- where a line position stands on the page --------------------------------------------

int LineEditor::rowOf(int position) const {
  return startRow_ + (startColumn_ - 1 + position) / page_.columns();
}

int LineEditor::columnOf(int position) const {
  return (startColumn_ - 1 + position) % page_.columns() + 1;
}

int LineEditor::cursorRow() const {
  return std::clamp(rowOf(cursor_), 1, std::max(page_.windowRows(), 1));
}

int LineEditor::cursorColumn() const {
  return columnOf(cursor_);
}

void LineEditor::bringIntoWindow(int position) {
  const int lastRow = page_.windowRows();
  if (lastRow < 1) return;  // a page without a text window shows nothing
  while (rowOf(position) > lastRow) {
    page_.scrollWindow();
    --startRow_;
  }
}

void LineEditor::layOutAgain() {
  TextPage::Place start{};
  if (page_.takeRelaidLineStart(start)) {
    // The page was laid out again for its new size: the line starts where its prompt ends.
    startRow_ = start.row;
    startColumn_ = start.column;
  } else {
    startRow_ -= page_.lastResizeShift();
  }
  if (startColumn_ > page_.columns()) {
    // The prompt's row was cut short of where the line began: it begins on the next row.
    ++startRow_;
    startColumn_ = 1;
  }
  // What the line left on its old rows, cut at the old width, goes; nothing but the line
  // stands below its start while it is edited.
  const int lastRow = page_.windowRows();
  if (startRow_ >= 1 && startRow_ <= lastRow) {
    for (int column = startColumn_; column <= page_.columns(); ++column) {
      page_.put(startRow_, column, ' ');
    }
  }
  page_.clearRows(std::max(startRow_ + 1, 1), lastRow);
  const int length = static_cast<int>(line_.size());
  for (int position = 0; position < length; ++position) {
    bringIntoWindow(position);
    drawCell(position);
  }
  bringIntoWindow(cursor_);
}

void LineEditor::toggleLabels() {
  const bool show = !page_.labelRowShown();
  const int lastRow = page_.rows();
  // The row is in use when the line (its trailing blanks too) or the cursor reaches it, or
  // when anything else stands on it.
  const int lineEnd = std::max(static_cast<int>(line_.size()) - 1, cursor_);
  if (show && !page_.labelRowReserved() &&
      (rowOf(lineEnd) >= lastRow || !page_.rowBlank(lastRow))) {
    page_.scrollWindow();  // the row in use stays on the screen, one row higher
    --startRow_;
  }
  page_.setLabelRowShown(show);
}

void LineEditor::drawCell(int position) {
  const int row = rowOf(position);
  // Rows that scrolled off the top are not drawn; the label row below the window never is.
  if (row < 1 || row > page_.windowRows()) return;
  const std::uint8_t code =
      position < static_cast<int>(line_.size()) ? static_cast<std::uint8_t>(line_[position]) : ' ';
  page_.put(row, columnOf(position), code);
}

void LineEditor::drawRange(int first, int last) {
  for (int position = first; position < last; ++position) drawCell(position);
}

void LineEditor::beep() {
  page_.beep();
  if (echo_) echo_->beep();
}

// --- changes of the line -------------------------------------------------------------------

void LineEditor::placeCharacters(std::string_view characters) {
  const int count = static_cast<int>(characters.size());
  const int length = static_cast<int>(line_.size());
  const int newLength = insertMode_ ? length + count : std::max(length, cursor_ + count);
  if (newLength > kMaxLineLength) {
    beep();  // the whole change is refused, the line stays as it was
    return;
  }
  const int first = cursor_;
  if (insertMode_) {
    line_.insert(static_cast<std::size_t>(cursor_), characters);
  } else {
    line_.replace(static_cast<std::size_t>(cursor_),
                  static_cast<std::size_t>(std::min(count, length - cursor_)), characters);
  }
  cursor_ += count;
  // Inserting moves the rest of the line, so it is drawn again; overwriting changes only the
  // new cells. Each cell is drawn once its row is in the window, and the window scrolls only
  // when a cell or the cursor needs the row below: a character typed into the last column of
  // the window is drawn there first, and the scroll that follows is a single line feed.
  const int last = insertMode_ ? newLength : cursor_;
  for (int position = first; position < last; ++position) {
    bringIntoWindow(position);
    drawCell(position);
  }
  bringIntoWindow(std::max(newLength - 1, cursor_));
}

void LineEditor::placeGroup() {
  if (groupLength_ == 0) return;
  const std::string_view group(group_, static_cast<std::size_t>(groupLength_));
  groupLength_ = 0;
  placeCharacters(group);
}

void LineEditor::removeCharacters(int position, int count) {
  const int oldLength = static_cast<int>(line_.size());
  line_.erase(static_cast<std::size_t>(position), static_cast<std::size_t>(count));
  drawRange(position, oldLength);  // the rest moves left; freed cells at the end are blanked
}

void LineEditor::moveCursor(int position) {
  cursor_ = position;
  // The end of a line that fills its last row is the start of the row below.
  bringIntoWindow(cursor_);
}

void LineEditor::handle(Key key) {
  const int length = static_cast<int>(line_.size());
  switch (key.kind) {
    case KeyKind::Character:
      if (key.code != 0) placeCharacters(std::string(1, static_cast<char>(key.code)));
      break;
    case KeyKind::Enter:
      insertMode_ = false;
      status_ = EditStatus::Done;
      break;
    case KeyKind::Backspace:
      if (cursor_ > 0) {
        --cursor_;
        removeCharacters(cursor_, 1);
      } else if (length > 0) {
        removeCharacters(0, 1);  // at position 0: the character under the cursor
      }
      break;
    case KeyKind::Del:
      if (cursor_ < length) removeCharacters(cursor_, 1);
      break;
    case KeyKind::LeftArrow:
      if (cursor_ > 0) moveCursor(cursor_ - 1);
      insertMode_ = false;
      break;
    case KeyKind::RightArrow:
      if (cursor_ < length) {
        moveCursor(cursor_ + 1);
      } else {
        placeCharacters(" ");  // as if the space bar had been pressed
      }
      insertMode_ = false;
      break;
    case KeyKind::Home:
      moveCursor(0);
      insertMode_ = false;
      break;
    case KeyKind::End:
      moveCursor(length);
      insertMode_ = false;
      break;
    case KeyKind::CtrlLeft: {
      int p = cursor_;
      while (p > 0 && !isWordCharacter(static_cast<std::uint8_t>(line_[p - 1]))) --p;
      while (p > 0 && isWordCharacter(static_cast<std::uint8_t>(line_[p - 1]))) --p;
      moveCursor(p);
      insertMode_ = false;
      break;
    }
    case KeyKind::CtrlRight: {
      int p = cursor_;
      while (p < length && isWordCharacter(static_cast<std::uint8_t>(line_[p]))) ++p;
      while (p < length && !isWordCharacter(static_cast<std::uint8_t>(line_[p]))) ++p;
      moveCursor(p);
      insertMode_ = false;
      break;
    }
    case KeyKind::CtrlEnd:
      removeCharacters(cursor_, length - cursor_);
      insertMode_ = false;
      break;
    case KeyKind::Esc:
      removeCharacters(0, length);
      moveCursor(0);
      insertMode_ = false;
      break;
    case KeyKind::Ins:
      insertMode_ = !insertMode_;
      break;
    case KeyKind::Tab:
      // Blanks up to the next line position that is a multiple of 8, placed as typed spaces.
      placeCharacters(std::string(static_cast<std::size_t>(8 - cursor_ % 8), ' '));
      break;
    case KeyKind::CtrlEnter:
      insertMode_ = false;
      break;
    case KeyKind::CtrlT:
      toggleLabels();
      break;
    case KeyKind::Break:
      moveCursor(length);
      status_ = EditStatus::Break;
      break;
    case KeyKind::Beep:
      beep();
      break;
    case KeyKind::Ignored:
      break;
    case KeyKind::Resize:
      layOutAgain();
      break;
  }
}

EditStatus LineEditor::feed(Key key, bool moreWaiting) {
  if (status_ != EditStatus::Editing) return status_;
  if (joinsGroup(key)) {
    group_[groupLength_++] = static_cast<char>(key.code);
    // Typed ahead: collected, and placed together once no further key waits, so that a
    // group that does not fit is refused whole.
    if (moreWaiting && groupLength_ < kMaxGroup) return status_;
    page_.setCursorShape(CursorShape::Hidden);
    placeGroup();
  } else {
    page_.setCursorShape(CursorShape::Hidden);
    placeGroup();  // characters typed ahead come before any editing key
    handle(key);
  }
  show();
  return status_;
}

void LineEditor::show() {
  page_.setCursor(cursorRow(), cursorColumn());
  if (status_ != EditStatus::Editing) {
    page_.setCursorShape(CursorShape::Hidden);
  } else {
    page_.setCursorShape(insertMode_ ? CursorShape::Block : CursorShape::Underline);
  }
  page_.flush();
  if (echo_) {
    echo_->show(line_, cursor_, page_.cursorShape());
    if (status_ != EditStatus::Editing) echo_->finish();
  }
}

}  // namespace kivron
