// What the program changed on the terminal, kept where the signal handlers can give it back:
// the settings found at start and the raw ones, the descriptors drawn on, and where the
// cursor is to stand at the hand-back. Everything here is async-signal-safe: no allocation, no
// lock, no C library call beyond write() and tcsetattr().
//
// At the hand-back the terminal on standard output gets, after what it was still to get:
//   ESC [ r               full-screen scroll region (it homes the cursor)
//   ESC [ row H           to the label row, when it is shown, and ESC [ 2 K to erase it
//   ESC [ row H           to the first row below the last text, unless the cursor is there
//   LF                    from the last row, when the last text stands on it
//   ESC [ 0 SP q          the terminal's default cursor shape (ESC [ ? 0 c on the Linux console)
//   ESC [ ? 25 h          the cursor shown
// No attribute is ever set on the terminal, so none is reset.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>

namespace kivron::platform {

struct TerminalRestoreState {
  int settingsFd = -1;  // the terminal whose settings were changed, or -1
  termios savedSettings{};
  termios rawSettings{};
  int screenFd = -1;  // the terminal the page is mirrored to, or -1
  bool linuxConsole = false;
  int echoFd = -1;                   // the controlling terminal beside redirected output, or -1
  bool echoLineFeedReturns = false;  // its output processing turns LF into CR LF
  volatile sig_atomic_t rows = 0;    // the page's rows
  volatile sig_atomic_t handBackRow = 1;    // may be rows + 1: below the last row
  volatile sig_atomic_t labelRowShown = 0;  // the labels stand on the last row
  volatile sig_atomic_t echoMidLine = 0;    // the echo's row holds an unfinished line
  volatile sig_atomic_t given = 0;          // 1 once the terminal has been given back
  volatile sig_atomic_t resumed = 0;        // set by SIGCONT: redraw the page
  volatile sig_atomic_t windowChanged = 0;  // set by SIGWINCH: take the new size
};

extern TerminalRestoreState gTerminal;

/// Notes the settings of the terminal to change and the ones it gets: raw mode on standard
/// input when it is a terminal; when only standard output is, no echo of keys typed into the
/// page meanwhile (and only in the foreground). Changes nothing yet.
void noteTerminalSettings(bool inputTerminal, bool outputTerminal);

/// Puts the noted settings on the terminal, if any were noted.
void applyTerminalSettings();

/// Gives the terminal back; from the signal handlers as well as from the normal way out.
/// Does nothing once done, until the terminal is taken again.
void giveTerminalBack();

/// Writes `bytes` whole, retrying after a signal; gives up silently on an error.
void writeAllRaw(int fd, const char* bytes, std::size_t length);

}  // namespace kivron::platform
