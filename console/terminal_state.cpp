#include "console/terminal_state.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/standard_output.h"

namespace kivron::platform {

TerminalRestoreState gTerminal;

namespace {

// Formats a positive number without the C library, for the signal handlers.
char* appendNumber(char* out, int value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && count < 12);
  while (count > 0) *out++ = digits[--count];
  return out;
}

char* appendText(char* out, const char* text) {
  while (*text) *out++ = *text++;
  return out;
}

// To column 1 of `row`: ESC [ row H, the column left out.
char* appendRowStart(char* out, int row) {
  out = appendText(out, "\x1b[");
  if (row > 1) out = appendNumber(out, row);
  return appendText(out, "H");
}

// No attribute is ever set, so none is reset; the cursor is moved once to where the shell is
// to go on: the full scroll region homes it, the label row's erase leaves it at that row's
// start, and below the last row is a line feed from there.
void giveScreenBack(const char* defaultShape) {
  flushGatheredOutput();  // the page as far as it was drawn comes first
  char buffer[128];
  char* p = buffer;
  p = appendText(p, "\x1b[r");
  int at = 1;  // the row whose column 1 the cursor stands at
  const int rows = static_cast<int>(gTerminal.rows);
  if (gTerminal.labelRowShown) {
    p = appendText(appendRowStart(p, rows), "\x1b[2K");
    at = rows;
  }
  const int row = std::min(static_cast<int>(gTerminal.handBackRow), rows + 1);
  if (row <= rows) {
    if (row != at) p = appendRowStart(p, row);
  } else {
    if (at != rows) p = appendRowStart(p, rows);
    p = appendText(p, "\n");  // the screen scrolls by one
  }
  p = appendText(p, defaultShape);
  p = appendText(p, "\x1b[?25h");
  writeAllRaw(gTerminal.screenFd, buffer, static_cast<std::size_t>(p - buffer));
}

void giveEchoBack(const char* defaultShape) {
  // A line cut short is ended; the cursor's shape of its mode is given back in any case.
  char buffer[16];
  char* p = buffer;
  if (gTerminal.echoMidLine) p = appendText(p, gTerminal.echoLineFeedReturns ? "\n" : "\r\n");
  p = appendText(p, defaultShape);
  writeAllRaw(gTerminal.echoFd, buffer, static_cast<std::size_t>(p - buffer));
}

}  // namespace

void writeAllRaw(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

void noteTerminalSettings(bool inputTerminal, bool outputTerminal) {
  if (inputTerminal && ::tcgetattr(STDIN_FILENO, &gTerminal.savedSettings) == 0) {
    termios raw = gTerminal.savedSettings;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | INPCK);
    // The output settings belong to whoever writes to the terminal: the program only while
    // standard output is the terminal; a `| tee` or `| head` writes there too.
    if (outputTerminal) raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    gTerminal.rawSettings = raw;
    gTerminal.settingsFd = STDIN_FILENO;
  } else if (!inputTerminal && outputTerminal && ::tcgetpgrp(STDOUT_FILENO) == ::getpgrp() &&
             ::tcgetattr(STDOUT_FILENO, &gTerminal.savedSettings) == 0) {
    // Keys typed while the answers come from elsewhere would be echoed into the page; the
    // hand-back (TCSAFLUSH) drops them, so the shell does not get them either. Only in the
    // foreground: a run in the background (`kivron < answers &`) would be stopped by SIGTTOU
    // for changing settings that are the shell's meanwhile.
    termios quiet = gTerminal.savedSettings;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    gTerminal.rawSettings = quiet;
    gTerminal.settingsFd = STDOUT_FILENO;
  }
}

void applyTerminalSettings() {
  if (gTerminal.settingsFd >= 0) {
    ::tcsetattr(gTerminal.settingsFd, TCSADRAIN, &gTerminal.rawSettings);
  }
}

void giveTerminalBack() {
  if (gTerminal.given) return;
  gTerminal.given = 1;
  const char* defaultShape = gTerminal.linuxConsole ? "\x1b[?0c" : "\x1b[0 q";
  if (gTerminal.screenFd >= 0) giveScreenBack(defaultShape);
  if (gTerminal.echoFd >= 0) giveEchoBack(defaultShape);
  // Keys typed but never read (Ctrl-C during the listing, say) are dropped with the raw mode,
  // rather than left for the shell to take as raw control bytes.
  if (gTerminal.settingsFd >= 0) {
    ::tcsetattr(gTerminal.settingsFd, TCSAFLUSH, &gTerminal.savedSettings);
  }
}

}  // namespace kivron::platform
