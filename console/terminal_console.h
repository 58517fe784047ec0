// The real console: the terminal on standard input and output, or the files and pipes they
// are redirected to. This file and terminal_console.cpp are the platform: the only places
// that touch termios, ioctl, isatty, signals, poll and the terminal's raw reads and writes;
// the rest of the program sees the Console interface.
#pragma once

#include <memory>

#include "console/console.h"

namespace kivron {

class TerminalConsole;

/// Fills a standard descriptor (0, 1 or 2) that is closed with a placeholder that fails
/// every read or write of its stream with EBADF, so that no file the program opens later
/// takes it: a closed standard output stays a write failure, and with standard error closed
/// the program's messages are dropped instead of landing in the printer. Call first.
void reserveStandardDescriptors();

/// Opens the console of this process: inspects standard input and output, puts a terminal
/// into raw mode and installs the signal handlers that give it back on every way out.
/// Ignores SIGPIPE, so that a write to a closed pipe is an error the program reports.
std::unique_ptr<Console> openTerminalConsole();

/// Writes `bytes` to standard output whole. A write error ends the process at once: the
/// terminal is given back, a one-line message naming the error goes to standard error and
/// the exit status is 1.
void writeStandardOutput(std::string_view bytes);

/// The environment this process was started with (searched for the start-up entry).
const char* const* processEnvironment();

}  // namespace kivron
