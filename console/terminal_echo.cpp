/*
 * Draws the answer line through the renderer, whose bytes go straight to the terminal's
 * descriptor. The constructor fills in the echo fields of gTerminal. After that, show and finish
 * each refresh echoMidLine, by which giveEchoBack decides whether a cut line must be ended first.
 */
#include "console/terminal_echo.h"

#include <sys/ioctl.h>
#include <termios.h>

#include "console/terminal_state.h"
#include "floor/settings.h"

namespace kivron::platform {
namespace {

// The terminal's output processing adds the CR to a line feed.
bool lineFeedReturns(int fd) {
  termios settings{};
  return ::tcgetattr(fd, &settings) == 0 && (settings.c_oflag & OPOST) != 0 &&
         (settings.c_oflag & ONLCR) != 0;
}

int terminalColumns(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return settings::kDefaultColumns;
}

}  // namespace

void TerminalEcho::Sink::write(std::string_view bytes) {
  writeAllRaw(fd_, bytes.data(), bytes.size());
}

TerminalEcho::TerminalEcho(int fd, GlyphEncoder encoder, bool linuxConsole)
    : fd_(fd),
      columns_(terminalColumns(fd)),
      sink_(fd),
      renderer_(sink_, encoder, columns_, linuxConsole, lineFeedReturns(fd)) {
  gTerminal.echoFd = fd;
  gTerminal.echoLineFeedReturns = lineFeedReturns(fd);
}

void TerminalEcho::show(std::string_view line, int cursor, CursorShape shape) {
  renderer_.show(line, cursor, shape);
  noteRow();
}

void TerminalEcho::finish() {
  renderer_.finish();
  noteRow();
}

void TerminalEcho::beep() {
  renderer_.beep();
}

bool TerminalEcho::takeNewWidth() {
  // Cleared before the size is read: a SIGWINCH that comes in between sets the flag again, so its
  // change is taken at a later call and not lost.
  gTerminal.windowChanged = 0;
  const int columns = terminalColumns(fd_);
  if (columns == columns_) return false;
  columns_ = columns;
  renderer_.setColumns(columns);
  return true;
}

void TerminalEcho::noteRow() {
  gTerminal.echoMidLine = renderer_.midLine() ? 1 : 0;
}

}  // namespace kivron::platform
