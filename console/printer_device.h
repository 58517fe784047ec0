// The printer device: the path or spooler command named by KIVRON_PRINTER (/dev/lp0 when it is
// unset or empty), opened on the first byte and written one byte per write(2), so that a
// failure is reported at the byte that meets it. This file owns the opening rules (which
// kinds of file are accepted, the spooler's process), the wait for a character device that is
// not ready, and the one table that turns a failed write into a run-time error. The bytes
// themselves, with their line ends and wrap, come from the printer channel in
// output_channel.h.
//
// The process must ignore SIGPIPE (the program does so at start-up): only then does a write
// to a FIFO or spooler whose reader is gone come back as EPIPE, "Device fault", instead of
// ending the process. The device itself never changes a signal disposition. A spooler's
// output and error go to a file of the device's own, passed on once the run is over.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "console/byte_sink.h"
#include "console/fatal_error.h"

namespace kivron {

/// The report for the errno of a failed printer write (or of the spooler's pipe):
/// ENOSPC "Out of paper"; EAGAIN, EWOULDBLOCK, ETIMEDOUT, EBUSY "Device timeout"; EIO, EPIPE
/// "Device fault"; ENODEV, ENXIO, ENOENT "Device unavailable"; EACCES, EPERM, EROFS
/// "Permission denied"; anything else "Device I/O error".
ErrorNumber printerErrorFor(int errnoValue);

/// The report for a parallel port's status byte (LPGETSTATUS) read after a write failed with
/// EIO, which the driver gives for both "off-line" and "printer error": paper out (LP_POUTPA
/// set) "Out of paper", else off-line (LP_PSELECD clear) "Device timeout", else "Device fault".
ErrorNumber printerErrorForStatus(int portStatus);

class PrinterDevice final : public ByteSink {
 public:
  /// The printer when KIVRON_PRINTER is unset or empty. Never created.
  static constexpr std::string_view kDefaultPath = "/dev/lp0";
  /// How long a character device may refuse one byte before "Device timeout".
  static constexpr std::chrono::milliseconds kReadyWait{30000};

  /// `setting` is the value of KIVRON_PRINTER: empty for the default device, a path, or "|"
  /// followed by a spooler command for /bin/sh -c. Nothing is opened until the first byte.
  /// `readyWait` is the character device's wait (shorter only in tests).
  explicit PrinterDevice(std::string setting, std::chrono::milliseconds readyWait = kReadyWait);
  /// The device named by the environment variable KIVRON_PRINTER.
  static PrinterDevice fromEnvironment();

  PrinterDevice(const PrinterDevice&) = delete;
  PrinterDevice& operator=(const PrinterDevice&) = delete;
  /// Closes quietly: never raises, and waits for a spooler to finish.
  ~PrinterDevice() override;

  /// Sends the bytes one write(2) each, opening the device at the first byte. An open that
  /// fails, or a kind of file that is not accepted, raises "Device unavailable"; a refused
  /// byte raises the report of printerErrorFor, except that a spooler that has stopped
  /// reading is judged by how it ended, as at close(), when it ended with a failure. Both at
  /// FailingPoint::PrinterWrite. After a failure, or after close(), nothing more is sent and
  /// write does nothing.
  void write(std::string_view bytes) override;
  /// Closes the device if it was opened. A spooler's input is closed and the spooler waited
  /// for; when it ends with a non-zero status or by a signal, raises "Device I/O error" at
  /// FailingPoint::PrinterClose ("Device unavailable" for the shell's 126 and 127: the
  /// command could not be run), unless a failure was raised already. A second close does
  /// nothing.
  void close() override;
  /// True from the successful opening at the first byte until close().
  bool opened() const { return fd_ >= 0; }
  /// What a spooler wrote to its standard output and error (a request number, a complaint)
  /// is kept aside while the program owns the terminal; this writes it to `fd` once the run
  /// is over, after close(). Nothing when there was no spooler or it said nothing.
  void passOnSpoolerMessages(int fd);

 private:
  enum class Kind { Closed, CharacterDevice, Fifo, RegularFile, Spooler };

  void open();
  void openSpooler(const std::string& command);
  void openPath(const std::string& path, bool named);
  void sendByte(char byte);
  ErrorNumber writeErrorFor(int errnoValue) const;
  enum class SpoolerEnd { Succeeded, Failed, NotStarted };
  /// Closes the descriptor and waits for the spooler.
  SpoolerEnd release() noexcept;
  /// A wait status as a spooler's end: the shell's 126 and 127 say that the command could
  /// not be run at all.
  static SpoolerEnd spoolerEndFor(int waitStatus) noexcept;
  /// Records how the spooler ended, from waitpid's result and status.
  void noteSpoolerEnd(pid_t reaped, int waitStatus) noexcept;
  /// How the spooler ended, once it has; waits at most `wait` for it.
  std::optional<SpoolerEnd> reapSpooler(std::chrono::milliseconds wait) noexcept;
  [[noreturn]] void fail(ErrorNumber number, FailingPoint point);

  std::string setting_;
  std::chrono::milliseconds readyWait_;
  Kind kind_ = Kind::Closed;
  int fd_ = -1;
  pid_t spooler_ = -1;
  std::optional<SpoolerEnd> spoolerEnd_;  // once the spooler has been waited for
  int spoolerMessages_ = -1;              // an anonymous file: the spooler's output
  bool failed_ = false;
  bool closed_ = false;
};

}  // namespace kivron
