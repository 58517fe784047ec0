// The printer as a spooler command ("|command" in KIVRON_PRINTER): the command run by the
// shell with a pipe as its standard input. This file owns the spooler's process: how it is
// started, how its end is waited for and judged, and its messages, which are kept aside while
// the program owns the terminal and passed on when the sink goes away at the end of the run.
// The calls themselves go through printer_system.h.
//
// How a spooler's end is judged, the first rule that matches deciding: a command the shell
// could not run (its status 126 or 127) is "Device unavailable"; one that ended with a
// non-zero status or by a signal, "Device I/O error" (it failed and said why, as lp does
// refusing a queue); one that ended with status 0 but with part of the listing never read,
// "Device fault". The bytes it left unread are counted in the pipe itself, so the judgement
// does not depend on when the spooler ends.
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
#include "console/printer_system.h"

namespace kivron {

class SpoolerSink final : public PrinterSink {
 public:
  /// Starts `command` with /bin/sh -c. A pipe or a process that cannot be had raises "Device
  /// unavailable" at FailingPoint::PrinterWrite. What the spooler writes to its standard
  /// output and error is passed on to `messagesFd` when the sink is destroyed.
  SpoolerSink(const std::string& command, int messagesFd,
              PrinterSystem& system = realPrinterSystem());
  SpoolerSink(const SpoolerSink&) = delete;
  SpoolerSink& operator=(const SpoolerSink&) = delete;
  /// Closes and waits for the spooler, then passes its messages on.
  ~SpoolerSink() override;

  /// After the first byte, waits (at most settings::kSpoolerStartWait) until the spooler
  /// reads it or ends: a command the shell cannot run is reported at the first byte, as a
  /// missing device is. A spooler found ended, there or at a byte it refuses, is judged as
  /// at close(); a refused byte is itself never read, so at least "Device fault".
  void sendByte(char byte) override;
  /// Waits until the spooler has read every byte or has ended, closes its input, waits for
  /// its end and judges it.
  PrinterEnd close() noexcept override;

 private:
  /// Raises the report for a spooler that ended while bytes were still unread.
  [[noreturn]] void raiseForEnded();
  /// Waits until the pipe is empty, the spooler has ended or `deadline` has passed (none:
  /// no limit). True when the spooler has ended.
  bool awaitReadOrEnd(std::optional<PrinterSystem::Clock::time_point> deadline) noexcept;
  /// Records how the spooler ended, from reap's result and status.
  void noteEnd(pid_t reaped, int waitStatus) noexcept;
  /// True once the spooler has ended; waits at most `wait` for it.
  bool reapWithin(std::chrono::milliseconds wait) noexcept;
  void passOnMessages() noexcept;

  PrinterSystem& system_;
  int fd_ = -1;
  pid_t spooler_ = -1;
  bool sentFirstByte_ = false;
  std::optional<PrinterEnd> end_;  // once the spooler has been waited for
  int messages_ = -1;              // an anonymous file: the spooler's output
  int messagesFd_;
};

}  // namespace kivron
