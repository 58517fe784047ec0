// Standard output, gathered and sent in large writes: before the program waits for input,
// before a report, at the end, and whenever a buffer is full. Two gatherings: the plain text
// of redirected output, in UTF-8 under a UTF-8 locale, whose characters a file's reader
// expects; and the terminal's bytes, already encoded by its renderer, sent as they are. A
// write that fails ends the process: the terminal is given back, a one-line message goes to
// standard error and the exit status is 1.
#pragma once

#include <string_view>

#include "floor/byte_sink.h"
#include "floor/gathering_sink.h"

namespace kivron::platform {

/// Redirected standard output, for the plain screen.
GatheringSink& plainStandardOutput();

/// The terminal on standard output, for its page renderer.
class TerminalSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override;
};

/// Sends on everything gathered for standard output.
void flushStandardOutput();

/// From a signal handler, before the hand-back: what the terminal was still to get, written
/// without allocating.
void flushGatheredOutput();

/// Writes `bytes` to `fd` whole; EAGAIN (a descriptor left non-blocking by someone else)
/// waits until it takes more. A failure ends the process as a failed write to standard
/// output does.
void writeAll(int fd, std::string_view bytes);

}  // namespace kivron::platform
