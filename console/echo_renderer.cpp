#include "console/echo_renderer.h"

#include <algorithm>

namespace kivron {

EchoRenderer::EchoRenderer(ByteSink& out, GlyphEncoder encoder, int columns, bool linuxConsole,
                           bool lineFeedReturns)
    : out_(out),
      encoder_(encoder),
      linuxConsole_(linuxConsole),
      lineFeedReturns_(lineFeedReturns),
      room_(std::max(columns, 2) - 1) {}

void EchoRenderer::setShape(std::string& out, CursorShape shape) {
  if (shape == shape_) return;
  shape_ = shape;
  switch (shape) {
    case CursorShape::Hidden:
      out += linuxConsole_ ? "\x1b[?0c" : "\x1b[0 q";
      break;
    case CursorShape::Underline:
      out += linuxConsole_ ? "\x1b[?2c" : "\x1b[3 q";
      break;
    case CursorShape::Block:
      out += linuxConsole_ ? "\x1b[?6c" : "\x1b[1 q";
      break;
  }
}

void EchoRenderer::setColumns(int columns) {
  const int room = std::max(columns, 2) - 1;
  if (room == room_) return;
  room_ = room;
  laidOutAgain_ = shownValid_;
}

void EchoRenderer::show(std::string_view line, int cursor, CursorShape shape) {
  std::string out;
  if (!shownValid_ || laidOutAgain_) {
    // The line is drawn whole from the start of its first row; after a new width, what the
    // old layout left below that row is erased with it.
    if (laidOutAgain_ && row_ > 0) {
      out += "\x1b[";
      if (row_ > 1) out += std::to_string(row_);
      out += 'A';
    }
    out += '\r';
    out += laidOutAgain_ ? "\x1b[J" : "\x1b[K";
    row_ = 0;
    column_ = 0;
    shown_.clear();
    shownValid_ = true;
    laidOutAgain_ = false;
  }
  std::size_t first = 0;
  while (first < line.size() && first < shown_.size() && line[first] == shown_[first]) ++first;
  // A change that keeps the length ends at its last changed character; any other runs to the
  // end of the line.
  std::size_t last = line.size();
  if (line.size() == shown_.size()) {
    while (last > first && line[last - 1] == shown_[last - 1]) --last;
  }
  for (std::size_t i = first; i < last; ++i) {
    moveTo(out, static_cast<int>(i));
    encoder_.append(out, static_cast<std::uint8_t>(line[i]));
    ++column_;
    midLine_ = true;
  }
  if (shown_.size() > line.size()) {
    // What stood past the line's new end goes: to the end of its row, or of the screen when
    // the line reached further rows.
    const int end = static_cast<int>(line.size());
    moveTo(out, end);
    out += rowOf(static_cast<int>(shown_.size()) - 1) > rowOf(end) ? "\x1b[J" : "\x1b[K";
  }
  shown_.assign(line);
  moveTo(out, cursor);
  setShape(out, shape);
  if (!out.empty()) out_.write(out);
}

void EchoRenderer::finish() {
  std::string out;
  setShape(out, CursorShape::Hidden);
  const int lastRow = shown_.empty() ? 0 : rowOf(static_cast<int>(shown_.size()) - 1);
  down(out, std::max(lastRow, row_) - row_ + 1);
  out_.write(out);
  shown_.clear();
  shownValid_ = false;
  laidOutAgain_ = false;
  row_ = 0;
  midLine_ = false;
}

void EchoRenderer::beep() {
  out_.write("\a");
}

void EchoRenderer::down(std::string& out, int rows) {
  if (column_ != 0 && !lineFeedReturns_) out += '\r';
  out.append(static_cast<std::size_t>(rows), '\n');
  row_ += rows;
  column_ = 0;
}

void EchoRenderer::moveTo(std::string& out, int position) {
  const int row = rowOf(position);
  const int column = columnOf(position);
  if (row > row_) {
    down(out, row - row_);
  } else if (row < row_) {
    out += "\x1b[";
    if (row_ - row > 1) out += std::to_string(row_ - row);
    out += 'A';
    row_ = row;
  }
  if (column_ < 0) {
    out += '\r';
    column_ = 0;
  }
  const int step = column - column_;
  if (step == 0) return;
  if (column == 0) {
    out += '\r';
  } else {
    appendColumnStep(out, step);
  }
  column_ = column;
}

}  // namespace kivron
