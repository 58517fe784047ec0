// The process as the command line's runs meet it, without the dialogue's console: no raw
// mode, no pages. This file owns what they need of the process and its standard error: a
// write to a closed pipe reported rather than fatal, the processors to work on, and the
// progress line that stands on standard error while a long run goes on, when that is a
// terminal. Whether the locale is UTF-8 is locale_characters.h's question.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kivron {

/// Prepares the process for a run without the dialogue: SIGPIPE ignored, so that a closed
/// standard output or spooler pipe is a write error that the program reports.
void prepareBatchProcess();

/// The number of processors this process may run on (its affinity mask), at least 1.
unsigned availableCores();

/// The size in bytes of the regular file that `file` reads, or -1 for a pipe, a terminal or
/// a device, whose size is not known before its end.
long long regularFileSize(std::FILE* file);

/// Why the file that `file` reads cannot be read as a file named by an option, or 0: EISDIR
/// for a directory, and EBADF when it is standard input closed at start, whether reached as
/// standard input itself or by a name of its own such as /dev/stdin (start-up holds a closed
/// standard input open for writing only, on /dev/null).
int unreadableInputReason(std::FILE* file);

/// Writes `text` to standard error; a failure is ignored, as there is nowhere to report it.
void writeStandardError(std::string_view text);

/// One line on standard error, rewritten in place with "\r" while a run goes on, and erased
/// with blanks at the end; it does nothing at all when standard error is not a terminal.
/// Messages written meanwhile go through it, so that they stand on lines of their own.
class ProgressLine {
 public:
  ProgressLine();
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool shown() const { return terminal_; }
  /// Replaces the line by `text`.
  void show(std::string_view text);
  /// Erases the line, writes `message` (with its line end) and shows the line again.
  void message(std::string_view message);
  /// Erases the line for good.
  void erase();

 private:
  void blankOut();
  bool terminal_ = false;
  std::string text_;
};

}  // namespace kivron
