// The printer device: the path or spooler command named by KIVRON_PRINTER (/dev/lp0 when it is
// unset or empty), opened on the first byte and written one byte per write(2), so that a
// failure is reported at the byte that meets it. This file owns the factory that reads the
// setting and opens the sink of its kind (device_file_sink.h for a path, spooler_sink.h for
// "|command"), and the rules common to both: nothing after a failure, the report at close.
// The bytes themselves, with their line ends and wrap, come from the printer channel in
// output_channel.h.
#pragma once

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "floor/byte_sink.h"
#include "floor/fatal_error.h"
#include "console/printer_sink.h"
#include "console/printer_system.h"
#include "floor/settings.h"

namespace kivron {

/// Opens the printer that `setting` names: empty for the default device, a path, or "|"
/// followed by a spooler command for /bin/sh -c; a character device may refuse a byte for
/// `readyWait`. A spooler's messages go to `messagesFd` when its sink is destroyed. An open
/// that fails raises "Device unavailable" at FailingPoint::PrinterWrite. The sink makes its
/// calls through `system`.
std::unique_ptr<PrinterSink> openPrinterSink(const std::string& setting,
                                             std::chrono::milliseconds readyWait, int messagesFd,
                                             PrinterSystem& system);

class PrinterDevice final : public ByteSink {
 public:
  /// The printer when KIVRON_PRINTER is unset or empty. Never created.
  static constexpr std::string_view kDefaultPath = settings::kDefaultPrinterPath;
  /// How long a character device may refuse one byte before "Device timeout".
  static constexpr std::chrono::milliseconds kReadyWait = settings::kPrinterReadyWait;

  /// `setting` is the value of KIVRON_PRINTER (see openPrinterSink). Nothing is opened until
  /// the first byte. `readyWait` is the character device's wait (shorter only in tests);
  /// `messagesFd` is where a spooler's messages are passed on (another file only in tests);
  /// `system` makes the calls (one that fails on purpose only in tests and fuzzing).
  explicit PrinterDevice(std::string setting, std::chrono::milliseconds readyWait = kReadyWait,
                         int messagesFd = STDERR_FILENO,
                         PrinterSystem& system = realPrinterSystem());
  /// The device named by the environment variable KIVRON_PRINTER.
  static PrinterDevice fromEnvironment();

  PrinterDevice(const PrinterDevice&) = delete;
  PrinterDevice& operator=(const PrinterDevice&) = delete;
  PrinterDevice(PrinterDevice&&) = default;
  /// Closes quietly: never raises, and waits for a spooler to finish. What a spooler wrote
  /// to its standard output and error was kept aside while the program owned the terminal;
  /// it is passed on to standard error (`messagesFd`) here, once the run is over.
  ~PrinterDevice() override = default;

  /// Sends the bytes one write(2) each, opening the device at the first byte. An open that
  /// fails, or a kind of file that is not accepted, raises "Device unavailable"; a refused
  /// byte raises the report of printerErrorFor, except that a spooler is judged as
  /// spooler_sink.h says. Both at FailingPoint::PrinterWrite. After a failure, or after
  /// close(), nothing more is sent and write does nothing.
  void write(std::string_view bytes) override;
  /// Closes the device if it was opened. A spooler is waited for until it has read every
  /// byte or ended, its input closed and its end waited for; an end that is not a success
  /// raises its report (printerErrorForEnd: "Device unavailable" for a command the shell could
  /// not run, "Device fault" for bytes it never read, "Device I/O error" for a non-zero status
  /// or a signal) at FailingPoint::PrinterClose, unless a failure was raised already. A second
  /// close does nothing.
  void close() override;
  /// True from the successful opening at the first byte until close().
  bool opened() const { return sink_ != nullptr && !closed_; }

 private:
  std::string setting_;
  std::chrono::milliseconds readyWait_;
  int messagesFd_;
  PrinterSystem* system_;
  std::unique_ptr<PrinterSink> sink_;  // from the first byte on; kept until destruction
  bool failed_ = false;
  bool closed_ = false;
};

}  // namespace kivron
