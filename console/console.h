// The console as the rest of the program meets it: the screen channel, the page the answer
// line is edited on, the keys, and the direct output that reports use. openTerminalConsole()
// (terminal_console.h) opens the real one; MemoryConsole (tests/support/memory_console.h) runs the
// program in tests with an in-memory page and scripted keys. Nothing outside console/ touches a
// file descriptor, termios or a signal.
#pragma once

#include <string_view>

#include "console/key.h"
#include "console/line_editor.h"
#include "floor/output_channel.h"

namespace kivron {

class Console {
 public:
  virtual ~Console() = default;

  /// Standard input and standard output are both the terminal, so that a person is there
  /// to answer the key wait after a report.
  virtual bool interactive() const = 0;

  /// Where the program's pages are written, and where answers are edited: a PageScreen on
  /// the terminal, a PlainScreen when standard output is redirected.
  virtual ScreenChannel& screen() = 0;
  virtual KeySource& keys() = 0;
  /// Shows the edited line on the controlling terminal when standard output is redirected;
  /// null when there is nothing to show it on.
  virtual LineEcho* echo() = 0;

  /// Writes a report text straight to standard output, past the screen channel and its
  /// column rules, at the cursor; "\r\n" in `text` is a line end (a plain LF when standard
  /// output is redirected).
  virtual void writeDirect(std::string_view text) = 0;
  /// Throws away every key typed so far.
  virtual void discardTypedKeys() = 0;
  /// The short pause before the key wait of a report.
  virtual void pauseBeforeKeyWait() = 0;
  /// Waits for one key (a whole escape sequence is one key), in raw mode.
  virtual void waitAnyKey() = 0;
  /// Sends on whatever redirected output is still held back, so that nothing written so far
  /// is lost when the process ends while it waits (for a spooler, say). A write error ends
  /// the process as any failed write to standard output does.
  virtual void flushOutput() {}
  /// Gives the terminal back as it was found: settings, a visible cursor of its default
  /// shape, the full scroll region, default attributes; the cursor stays where the last
  /// output left it. Safe to call more than once.
  virtual void restore() = 0;
};

}  // namespace kivron
