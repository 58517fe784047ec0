#include "console/page_renderer.h"

#include <algorithm>

namespace kivron {

void PageRenderer::start() {
  pending_ += "\x1b[1;";
  pending_ += std::to_string(page_.windowRows());
  pending_ += "r\x1b[?25l";
  shown_ = CursorShape::Hidden;
  row_ = column_ = -1;
  send();
}

void PageRenderer::cellChanged(int row, int column, std::uint8_t code) {
  moveTo(row, column);
  options_.encoder.append(pending_, code);
  // After the last column the terminal's wrap is pending; where the cursor then stands
  // differs between terminals, so the next move is always explicit.
  column_ = column == page_.columns() ? -1 : column + 1;
}

void PageRenderer::rowsScrolled(int firstRow, int lastRow) {
  moveTo(lastRow, 1);
  // A scroll region has two rows at least (terminals ignore one of a single row), so a window
  // of one row has none, and a line feed there would go down to the label row: its scroll
  // only blanks the row.
  pending_ += firstRow == lastRow ? "\x1b[2K" : "\n";
}

void PageRenderer::rowsCleared(int firstRow, int lastRow) {
  if (firstRow == 1 && lastRow == page_.rows()) {
    pending_ += "\x1b[2J";
    return;
  }
  for (int row = firstRow; row <= lastRow; ++row) {
    moveTo(row, 1);
    pending_ += "\x1b[2K";
  }
}

void PageRenderer::beep() {
  pending_ += '\a';
}

void PageRenderer::writeThrough(int row, int column, std::string_view text, int endRow,
                                int endColumn) {
  if (page_.windowRows() == 1) {
    // No scroll region for a window of one row (see rowsScrolled): the terminal's own line
    // feeds and wraps would leave it, so the row is drawn as the page now holds it.
    moveTo(1, 1);
    pending_ += "\x1b[2K";
    for (int c = 1; c <= page_.columns(); ++c) {
      if (page_.cell(1, c) != ' ') cellChanged(1, c, page_.cell(1, c));
    }
    moveTo(endRow, std::min(endColumn, page_.columns()));
  } else {
    moveTo(row, column);
    for (char c : text) {
      if (c == '\r' || c == '\n') {
        pending_ += c;
      } else {
        options_.encoder.append(pending_, static_cast<std::uint8_t>(c));
      }
    }
  }
  row_ = endRow;
  column_ = endColumn > page_.columns() ? -1 : endColumn;
  handBackRow_ = endRow;
  handBackColumn_ = std::min(endColumn, page_.columns());
  send();
}

void PageRenderer::flush(int row, int column, CursorShape shape) {
  if (redrawPending_) {
    redrawPending_ = false;
    redraw();
  }
  if (shape != CursorShape::Hidden) {
    moveTo(row, column);
    if (shape != lastShape_) {
      pending_ += shapeSequence(shape);
      lastShape_ = shape;
    }
  }
  const bool wasShown = shown_ != CursorShape::Hidden;
  const bool show = shape != CursorShape::Hidden;
  // A redraw that moves the cursor about is done with the cursor hidden, so that it is not
  // seen wandering; a plain echo needs no hiding.
  if (wasShown && show && moves_ > 1) {
    pending_.insert(0, "\x1b[?25l");
    pending_ += "\x1b[?25h";
  } else if (wasShown && !show) {
    pending_ += "\x1b[?25l";
  } else if (!wasShown && show) {
    pending_ += "\x1b[?25h";
  }
  shown_ = shape;
  handBackRow_ = row;
  handBackColumn_ = column;
  send();
}

std::string PageRenderer::shapeSequence(CursorShape shape) const {
  if (options_.linuxConsole) return shape == CursorShape::Block ? "\x1b[?6c" : "\x1b[?2c";
  return shape == CursorShape::Block ? "\x1b[1 q" : "\x1b[3 q";
}

void PageRenderer::moveTo(int row, int column) {
  if (row == row_ && column == column_) return;
  if (row == row_ && column_ > 0) {
    appendColumnStep(pending_, column - column_);
  } else {
    appendPosition(pending_, row, column);
    ++moves_;
  }
  row_ = row;
  column_ = column;
}

void PageRenderer::redraw() {
  pending_ += "\x1b[1;";
  pending_ += std::to_string(page_.windowRows());
  pending_ += "r\x1b[2J";
  row_ = column_ = -1;
  for (int row = 1; row <= page_.rows(); ++row) {
    for (int column = 1; column <= page_.columns(); ++column) {
      const std::uint8_t code = page_.cell(row, column);
      if (code != ' ') cellChanged(row, column, code);
    }
  }
  shown_ = CursorShape::Underline;  // force the visibility to be sent again
  lastShape_ = CursorShape::Hidden;
}

void PageRenderer::send() {
  if (!pending_.empty()) out_.write(pending_);
  pending_.clear();
  moves_ = 0;
}

}  // namespace kivron
