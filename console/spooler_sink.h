// The printer as a spooler command ("|command" in KIVRON_PRINTER): the command run by the
// shell with a pipe as its standard input. This file owns the spooler's process: how it is
// started, how its end is waited for and judged, and its messages, which are kept aside while
// the program owns the terminal and passed on when the sink goes away at the end of the run.
//
// The process must ignore SIGPIPE (the program does so at start-up): only then does a write
// to a spooler that has stopped reading come back as EPIPE instead of ending the process.
// The spooler itself gets the default disposition back.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "console/printer_sink.h"

namespace kivron {

class SpoolerSink final : public PrinterSink {
 public:
  /// Starts `command` with /bin/sh -c. A pipe or a process that cannot be had raises "Device
  /// unavailable" at FailingPoint::PrinterWrite. What the spooler writes to its standard
  /// output and error is passed on to `messagesFd` when the sink is destroyed.
  SpoolerSink(const std::string& command, int messagesFd);
  SpoolerSink(const SpoolerSink&) = delete;
  SpoolerSink& operator=(const SpoolerSink&) = delete;
  /// Closes and waits for the spooler, then passes its messages on.
  ~SpoolerSink() override;

  /// A spooler that has stopped reading is judged by how it ended, as at close(), when it
  /// ended with a failure; otherwise the refused byte is "Device fault".
  void sendByte(char byte) override;
  PrinterEnd close() noexcept override;

 private:
  /// Records how the spooler ended, from waitpid's result and status.
  void noteEnd(pid_t reaped, int waitStatus) noexcept;
  /// How the spooler ended, once it has; waits at most `wait` for it.
  std::optional<PrinterEnd> reap(std::chrono::milliseconds wait) noexcept;
  void passOnMessages() noexcept;

  int fd_ = -1;
  pid_t spooler_ = -1;
  std::optional<PrinterEnd> end_;  // once the spooler has been waited for
  int messages_ = -1;              // an anonymous file: the spooler's output
  int messagesFd_;
};

}  // namespace kivron
