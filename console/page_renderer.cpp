#include "console/page_renderer.h"

#include <algorithm>

#include "floor/settings.h"

namespace kivron {
namespace {

std::string absolutePosition(int row, int column) {
  if (row == 1 && column == 1) return "\x1b[H";
  if (column == 1) return "\x1b[" + std::to_string(row) + "H";
  std::string out;
  appendPosition(out, row, column);
  return out;
}

std::string countedSequence(int count, char finalByte) {
  std::string out = "\x1b[";
  if (count != 1) out += std::to_string(count);
  out += finalByte;
  return out;
}

}  // namespace

PageRenderer::PageRenderer(ByteSink& out, const TextPage& page, Options options)
    : out_(out), page_(page), options_(options) {
  sizeToPage();
  region_ = page_.windowRows();
}

void PageRenderer::sizeToPage() {
  columns_ = page_.columns();
  rows_ = page_.rows();
  const auto cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
  shown_.assign(cells, ' ');
  wanted_.assign(cells, ' ');
  changed_.assign(static_cast<std::size_t>(rows_), 0);
}

void PageRenderer::start() {
  region_ = 0;
  setRegion();
  pending_ += "\x1b[?25l";
  shownShape_ = CursorShape::Hidden;
  send();
}

void PageRenderer::setRegion() {
  const int bottom = page_.windowRows();
  if (bottom == region_) return;
  region_ = bottom;
  // A scroll region has two rows at least: terminals ignore ESC [ 1 ; 1 r, and do not home
  // the cursor for it. A window of one row has none, and takes no line feed (rowsScrolled,
  // writeThrough).
  if (bottom < 2) return;
  pending_ += "\x1b[1;" + std::to_string(bottom) + "r";
  cursor_ = Cursor{1, 1};  // DECSTBM homes the cursor
  ++jumps_;
}

void PageRenderer::cellChanged(int row, int column, std::uint8_t code) {
  if (redrawPending_ || row < 1 || row > rows_ || column < 1 || column > columns_) return;
  wanted_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)] = code;
  changed_[static_cast<std::size_t>(row - 1)] = 1;
}

void PageRenderer::rowsScrolled(int firstRow, int lastRow) {
  if (redrawPending_) return;
  if (firstRow == lastRow) {
    rowsCleared(firstRow, lastRow);  // a window of one row: its scroll only blanks it
    return;
  }
  drawChangedRows();
  setRegion();
  if (scrollsEnd_ <= scrollsStart_ || scrollsEnd_ != pending_.size()) {
    // No run of scrolls ends the update's bytes: this one begins one.
    scrollsStart_ = pending_.size();
    cursorBeforeScrolls_ = cursor_;
  }
  if (cursor_.row != lastRow) moveTo(lastRow, 1);
  pending_ += '\n';
  scrollsEnd_ = pending_.size();
  if (cursor_.column != 1) cursor_.column = -1;  // ONLCR may or may not have added a CR
  const auto at = [&](int row) { return static_cast<std::ptrdiff_t>(row - 1) * columns_; };
  for (Cells* cells : {&shown_, &wanted_}) {
    std::copy(cells->begin() + at(firstRow + 1), cells->begin() + at(lastRow + 1),
              cells->begin() + at(firstRow));
    std::fill(cells->begin() + at(lastRow), cells->begin() + at(lastRow + 1), ' ');
  }
}

void PageRenderer::rowsCleared(int firstRow, int lastRow) {
  if (redrawPending_) return;
  if (firstRow == 1 && lastRow == rows_) {
    // Scrolls just before are not sent: the clear leaves nothing of them (a line end after
    // the last answer of a page, then the next page).
    if (scrollsEnd_ > scrollsStart_ && scrollsEnd_ == pending_.size()) {
      pending_.resize(scrollsStart_);
      cursor_ = cursorBeforeScrolls_;
    }
    scrollsStart_ = scrollsEnd_ = 0;
    pending_ += "\x1b[2J";
    std::fill(shown_.begin(), shown_.end(), ' ');
    std::fill(wanted_.begin(), wanted_.end(), ' ');
    std::fill(changed_.begin(), changed_.end(), 0);
    return;
  }
  for (int row = std::max(firstRow, 1); row <= std::min(lastRow, rows_); ++row) {
    const auto start = wanted_.begin() + static_cast<std::ptrdiff_t>(row - 1) * columns_;
    std::fill(start, start + columns_, ' ');
    changed_[static_cast<std::size_t>(row - 1)] = 1;
  }
}

void PageRenderer::beep() {
  pending_ += '\a';
}

void PageRenderer::pageResized() {
  sizeToPage();
  redrawPending_ = true;
}

void PageRenderer::writeThrough(int row, int column, std::string_view text, int endRow,
                                int endColumn) {
  if (redrawPending_ || page_.windowRows() < 2) {
    // The page has the report already: the redraw shows it. A window of one row takes no
    // line feed (setRegion), so there the rows are drawn as the page holds them too.
    if (redrawPending_) {
      redrawPending_ = false;
      redraw();
    } else {
      for (int r = 1; r <= rows_; ++r) {
        for (int c = 1; c <= columns_; ++c) {
          wanted_[static_cast<std::size_t>((r - 1) * columns_ + c - 1)] = page_.cell(r, c);
        }
      }
      std::fill(changed_.begin(), changed_.end(), 1);
    }
    drawChangedRows();
    moveTo(endRow, std::min(endColumn, columns_));
  } else {
    drawChangedRows();  // what came before the report
    moveTo(row, column);
    for (char c : text) {
      if (c == '\r' || c == '\n') {
        pending_ += c;
      } else {
        options_.encoder.append(pending_, static_cast<std::uint8_t>(c));
      }
    }
    // The terminal wrapped and scrolled the report as the page did.
    for (int r = 1; r <= rows_; ++r) {
      for (int c = 1; c <= columns_; ++c) shownCell(r, c) = page_.cell(r, c);
    }
    wanted_ = shown_;
    cursor_ = Cursor{endRow, endColumn > columns_ ? -1 : endColumn};
  }
  noteHandBack();
  send();
}

void PageRenderer::flush(int row, int column, CursorShape shape) {
  if (redrawPending_) {
    redrawPending_ = false;
    redraw();
  }
  setRegion();
  drawChangedRows();
  // An update of nothing but scrolls, the cursor hidden, is held for the next one: a page
  // cleared next takes them back unsent, anything else sends them first. Until they are
  // sent, the hand-back stays where the terminal's cursor is.
  if (shape == CursorShape::Hidden && shownShape_ == CursorShape::Hidden && scrollsStart_ == 0 &&
      scrollsEnd_ > 0 && scrollsEnd_ == pending_.size()) {
    return;
  }
  if (shape != CursorShape::Hidden) {
    moveTo(row, column);
    if (shape != lastShape_) {
      pending_ += shapeSequence(shape);
      lastShape_ = shape;
    }
  }
  const bool wasShown = shownShape_ != CursorShape::Hidden;
  const bool show = shape != CursorShape::Hidden;
  // An update that moves the cursor from row to row is drawn with the cursor hidden, so
  // that it is not seen wandering; a plain echo needs no hiding.
  if (wasShown && show && jumps_ > 1) {
    pending_.insert(0, "\x1b[?25l");
    pending_ += "\x1b[?25h";
  } else if (wasShown && !show) {
    pending_ += "\x1b[?25l";
  } else if (!wasShown && show) {
    pending_ += "\x1b[?25h";
  }
  shownShape_ = shape;
  noteHandBack();
  send();
}

void PageRenderer::sendHeld() {
  noteHandBack();
  send();
}

void PageRenderer::drawChangedRows() {
  for (int row = 1; row <= rows_; ++row) {
    if (!changed_[static_cast<std::size_t>(row - 1)]) continue;
    changed_[static_cast<std::size_t>(row - 1)] = 0;
    drawRow(row);
  }
}

void PageRenderer::drawRow(int row) {
  const auto start = static_cast<std::ptrdiff_t>(row - 1) * columns_;
  const Cells shownRow(shown_.begin() + start, shown_.begin() + start + columns_);
  const std::uint8_t* wanted = wanted_.data() + start;

  Cells bestCells = shownRow;
  Cursor bestAt = cursor_;
  std::string best = rowUpdate(row, bestCells, wanted, bestAt);
  if (best.empty()) return;

  // A change that moves the rest of the row (a character inserted or deleted in an answer)
  // is cheaper as ESC [ @ or ESC [ P and the few cells that are new.
  int first = 0;
  while (first < columns_ && shownRow[static_cast<std::size_t>(first)] == wanted[first]) ++first;
  const bool restHoldsText = std::any_of(shownRow.begin() + first, shownRow.end(),
                                         [](std::uint8_t c) { return c != ' '; });
  if (options_.editingSequences && restHoldsText) {
    const int column = first + 1;
    for (int n = 1; n <= settings::kMaxCharacterShift && column + n <= columns_; ++n) {
      for (const bool insert : {true, false}) {
        Cells cells = shownRow;
        std::string bytes = move(cursor_, row, column, cells.data());
        if (insert) {
          cells.insert(cells.begin() + first, static_cast<std::size_t>(n), ' ');
          cells.resize(static_cast<std::size_t>(columns_));
        } else {
          cells.erase(cells.begin() + first, cells.begin() + first + n);
          cells.resize(static_cast<std::size_t>(columns_), ' ');
        }
        bytes += countedSequence(n, insert ? '@' : 'P');
        Cursor at{row, column};
        bytes += rowUpdate(row, cells, wanted, at);
        if (bytes.size() < best.size()) {
          best = std::move(bytes);
          bestCells = std::move(cells);
          bestAt = at;
        }
      }
    }
  }
  if (cursor_.row != row) ++jumps_;
  pending_ += best;
  std::copy(bestCells.begin(), bestCells.end(), shown_.begin() + start);
  cursor_ = bestAt;
}

std::string PageRenderer::rowUpdate(int row, Cells& shown, const std::uint8_t* wanted,
                                    Cursor& at) const {
  std::string out;
  int last = columns_;
  while (last >= 1 && shown[static_cast<std::size_t>(last - 1)] == wanted[last - 1]) --last;
  if (last == 0) return out;
  // From `tail` on, the row is to be blank.
  int tail = columns_ + 1;
  while (tail > 1 && wanted[tail - 2] == ' ') --tail;
  for (int column = 1; column <= last; ++column) {
    const auto i = static_cast<std::size_t>(column - 1);
    if (shown[i] == wanted[i]) continue;
    // Only blanking is left: more than three blanks cost more than erasing to the end.
    if (options_.editingSequences && column >= tail && last - column + 1 > 3) {
      out += move(at, row, column, shown.data());
      out += "\x1b[K";
      std::fill(shown.begin() + column - 1, shown.end(), ' ');
      at = Cursor{row, column};
      break;
    }
    out += move(at, row, column, shown.data());
    options_.encoder.append(out, wanted[i]);
    shown[i] = wanted[i];
    // After the last column the terminal's wrap is pending; where the cursor then stands
    // differs between terminals, so the next move never counts on it.
    at = Cursor{row, column == columns_ ? -1 : column + 1};
  }
  return out;
}

std::string PageRenderer::forward(int from, int to, const std::uint8_t* cells) const {
  std::string step;
  appendColumnStep(step, to - from);
  // Passing over a few blanks by writing them again is shorter; other cells are passed
  // by a move, so that a move of the cursor never rewrites text.
  if (to - from >= static_cast<int>(step.size())) return step;
  for (int column = from; column < to; ++column) {
    if (cells[column - 1] != ' ') return step;
  }
  return std::string(static_cast<std::size_t>(to - from), ' ');
}

std::string PageRenderer::move(const Cursor& at, int row, int column,
                               const std::uint8_t* cells) const {
  if (at.row == row && at.column == column) return {};
  std::string best = absolutePosition(row, column);
  const auto consider = [&](std::string bytes) {
    if (bytes.size() <= best.size()) best = std::move(bytes);
  };
  // A line feed moves down inside the window only; at its last row it would scroll.
  if (at.row >= 1 && row > at.row && row - at.row <= 3 && row <= region_) {
    consider("\r" + std::string(static_cast<std::size_t>(row - at.row), '\n') +
             (column > 1 ? forward(1, column, cells) : std::string()));
  }
  if (at.row == row) consider("\r" + (column > 1 ? forward(1, column, cells) : std::string()));
  if (at.row == row && at.column > 0) {
    if (column > at.column) {
      consider(forward(at.column, column, cells));
    } else {
      std::string step;
      appendColumnStep(step, column - at.column);
      consider(step);
    }
  }
  return best;
}

void PageRenderer::moveTo(int row, int column) {
  const std::string bytes =
      move(cursor_, row, column, shown_.data() + static_cast<std::ptrdiff_t>(row - 1) * columns_);
  if (bytes.empty()) return;
  if (row != cursor_.row) ++jumps_;
  pending_ += bytes;
  cursor_ = Cursor{row, column};
}

std::string PageRenderer::shapeSequence(CursorShape shape) const {
  if (options_.linuxConsole) return shape == CursorShape::Block ? "\x1b[?6c" : "\x1b[?2c";
  return shape == CursorShape::Block ? "\x1b[1 q" : "\x1b[3 q";
}

void PageRenderer::redraw() {
  sizeToPage();
  // Where the terminal's cursor stands is not known after a resize or a continue; the
  // scroll region homes it, except on a window of one row, which has none.
  cursor_ = Cursor{};
  region_ = 0;
  setRegion();
  pending_ += "\x1b[2J";
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) {
      wanted_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)] =
          page_.cell(row, column);
    }
  }
  std::fill(changed_.begin(), changed_.end(), 1);
  shownShape_ = CursorShape::Underline;  // force the visibility to be sent again
  lastShape_ = CursorShape::Hidden;
}

void PageRenderer::noteHandBack() {
  // The first row below the last text at or after the cursor: a listing written below an
  // answer the cursor went back into is not overwritten by the shell.
  const int from = page_.cursorRow();
  int row = std::max(page_.windowRows(), from);
  while (row >= from && page_.rowBlank(row)) --row;
  handBackRow_ = row + 1;
}

void PageRenderer::send() {
  if (!pending_.empty()) out_.write(pending_);
  pending_.clear();
  scrollsStart_ = scrollsEnd_ = 0;
  jumps_ = 0;
}

}  // namespace kivron
