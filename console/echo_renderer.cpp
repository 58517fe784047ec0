#include "console/echo_renderer.h"

#include <algorithm>

namespace kivron {

EchoRenderer::EchoRenderer(ByteSink& out, GlyphEncoder encoder, int columns, bool linuxConsole)
    : out_(out), encoder_(encoder), linuxConsole_(linuxConsole), room_(std::max(columns, 2) - 1) {}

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

void EchoRenderer::show(std::string_view line, int cursor, CursorShape shape) {
  int start = shownValid_ ? shownStart_ : 0;
  if (cursor < start || cursor - start >= room_) start = std::max(0, cursor - room_ / 2);
  const std::string_view visible = line.substr(
      static_cast<std::size_t>(start),
      static_cast<std::size_t>(std::min<int>(room_, static_cast<int>(line.size()) - start)));
  std::string out;
  std::size_t first = 0;
  const bool redraw = !shownValid_ || start != shownStart_;
  if (!redraw) {
    while (first < visible.size() && first < shown_.size() && visible[first] == shown_[first]) {
      ++first;
    }
  } else {
    out += '\r';
    column_ = 0;
    shown_.clear();
  }
  if (redraw || first < visible.size() || first < shown_.size()) {
    // A change that keeps the length ends at its last changed character; any other runs
    // to the end of the line.
    std::size_t last = visible.size();
    if (!redraw && visible.size() == shown_.size()) {
      while (last > first && visible[last - 1] == shown_[last - 1]) --last;
    }
    moveTo(out, static_cast<int>(first));
    for (std::size_t i = first; i < last; ++i) {
      encoder_.append(out, static_cast<std::uint8_t>(visible[i]));
    }
    if (first < last) midLine_ = true;
    column_ = static_cast<int>(last);
    if (redraw || shown_.size() > visible.size()) out += "\x1b[K";
  }
  moveTo(out, cursor - start);
  setShape(out, shape);
  shown_.assign(visible);
  shownStart_ = start;
  shownValid_ = true;
  if (!out.empty()) out_.write(out);
}

void EchoRenderer::finish() {
  std::string out;
  setShape(out, CursorShape::Hidden);
  out += "\r\n";
  out_.write(out);
  shownValid_ = false;
  midLine_ = false;
}

void EchoRenderer::beep() {
  out_.write("\a");
}

void EchoRenderer::moveTo(std::string& out, int column) {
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
