// The real console: the terminal on standard input and output, or the files and pipes they
// are redirected to. Its platform side is split by job, each in a file of its own beside
// this one: terminal_state.h (the restore state and the hand-back), terminal_signals.h (the
// signal handlers and the wake pipe), standard_output.h (standard output gathered and
// written), terminal_mirror.h (the page renderer on the terminal), descriptor_source.h
// (standard input as the keys' bytes) and terminal_echo.h (the echo beside redirected
// output). The rest of the program sees the Console interface.
#pragma once

#include <memory>
#include <string_view>

#include "console/console.h"

namespace kivron {

/// Opens the console of this process: inspects standard input and output, puts a terminal
/// into raw mode and, when a terminal is involved (standard input, standard output or the
/// controlling terminal's echo), installs the signal handlers that give it back on every way
/// out. Ignores SIGPIPE, so that a write to a closed pipe is an error the program reports.
std::unique_ptr<Console> openTerminalConsole();

/// Writes `bytes` to standard output whole. A write error ends the process at once: the
/// terminal is given back, a one-line message naming the error goes to standard error and
/// the exit status is 1.
void writeStandardOutput(std::string_view bytes);

}  // namespace kivron
