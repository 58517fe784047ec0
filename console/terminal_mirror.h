// The page renderer with the terminal as its sink. It notes for the signal handlers where
// the cursor is to stand at the hand-back, draws the whole page again after a continue, and
// takes a new size of the terminal at the end of an update while no line is edited (a line
// editor gets it as a key, at its wait).
#pragma once

#include <functional>

#include "console/page_renderer.h"
#include "floor/text_page.h"

namespace kivron::platform {

class TerminalMirror final : public PageMirror {
 public:
  /// `takeNewSize` gives the page the terminal's size; true when the page changed.
  TerminalMirror(ByteSink& out, const TextPage& page, PageRenderer::Options options,
                 std::function<bool()> takeNewSize);

  void start() { renderer_.start(); }
  void cellChanged(int row, int column, std::uint8_t code) override;
  void rowsScrolled(int firstRow, int lastRow) override;
  void rowsCleared(int firstRow, int lastRow) override;
  void beep() override;
  void pageResized() override;
  void flush(int row, int column, CursorShape shape) override;
  /// Sends what the renderer held back, before the terminal is given back.
  void sendHeld();
  /// A report written straight to the terminal (PageRenderer::writeThrough).
  void writeThrough(int row, int column, std::string_view text, int endRow, int endColumn);

 private:
  void noteHandBack();

  const TextPage& page_;
  PageRenderer renderer_;
  std::function<bool()> takeNewSize_;
};

}  // namespace kivron::platform
