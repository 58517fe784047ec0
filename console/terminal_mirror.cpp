/*
 * Passes the page's changes to the renderer and, at each flush, acts on the flags that the signal
 * handlers leave in gTerminal. A continue is handled first, since it raises the window-change flag
 * that the next test reads. Then flush, writeThrough and sendHeld end by recording the page's
 * rows, the hand-back row and the label row, which giveScreenBack reads.
 */
#include "console/terminal_mirror.h"

#include "console/terminal_state.h"

namespace kivron::platform {

TerminalMirror::TerminalMirror(ByteSink& out, const TextPage& page, PageRenderer::Options options,
                               std::function<bool()> takeNewSize)
    : page_(page), renderer_(out, page, options), takeNewSize_(std::move(takeNewSize)) {}

void TerminalMirror::cellChanged(int row, int column, std::uint8_t code) {
  renderer_.cellChanged(row, column, code);
}

void TerminalMirror::rowsScrolled(int firstRow, int lastRow) {
  renderer_.rowsScrolled(firstRow, lastRow);
}

void TerminalMirror::rowsCleared(int firstRow, int lastRow) {
  renderer_.rowsCleared(firstRow, lastRow);
}

void TerminalMirror::beep() {
  renderer_.beep();
}

void TerminalMirror::pageResized() {
  renderer_.pageResized();
}

void TerminalMirror::flush(int row, int column, CursorShape shape) {
  if (gTerminal.resumed) {
    gTerminal.resumed = 0;
    gTerminal.windowChanged = 1;  // the size may have changed while the process was stopped
    renderer_.redrawOnNextFlush();
  }
  // While a line is edited the flag is left as it is. When the page took a new size, the position
  // passed in belongs to the old one, so the cursor is read from the page again.
  if (gTerminal.windowChanged && !page_.lineEditing() && takeNewSize_()) {
    row = page_.cursorRow();
    column = page_.cursorColumn();
  }
  renderer_.flush(row, column, shape);
  noteHandBack();
}

void TerminalMirror::writeThrough(int row, int column, std::string_view text, int endRow,
                                  int endColumn) {
  renderer_.writeThrough(row, column, text, endRow, endColumn);
  noteHandBack();
}

void TerminalMirror::sendHeld() {
  renderer_.sendHeld();
  noteHandBack();
}

void TerminalMirror::noteHandBack() {
  gTerminal.rows = page_.rows();
  gTerminal.handBackRow = renderer_.handBackRow();
  gTerminal.labelRowShown = page_.labelRowShown() ? 1 : 0;
}

}  // namespace kivron::platform
