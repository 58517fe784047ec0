// What an opened printer is to the rest of the printer: a sink of single bytes, each one
// write, that reports a refused byte as a run-time error, and an end that says how the
// printer finished. Also the one table that turns a failed write's errno into the report.
// The two kinds are device_file_sink.h (a path) and spooler_sink.h (a command).
#pragma once

#include <cstdint>
#include <optional>

#include "floor/fatal_error.h"

namespace kivron {

/// How an opened printer finished, as its close found it.
enum class PrinterEnd : std::uint8_t {
  Succeeded,
  Failed,      // a spooler that ended with a non-zero status or by a signal
  NotStarted,  // a spooler command the shell could not run (its status 126 or 127)
  LeftUnread,  // a spooler that ended with status 0 but left bytes it never read
};

class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  /// Sends one byte with one write(2); a refused byte raises its report at
  /// FailingPoint::PrinterWrite.
  virtual void sendByte(char byte) = 0;
  /// Closes the device (and waits for a spooler); says how it ended. Never raises; a
  /// second close gives the same end.
  virtual PrinterEnd close() noexcept = 0;
};

/// The report for the errno of a failed printer write (or of the spooler's pipe):
/// ENOSPC "Out of paper"; EAGAIN, EWOULDBLOCK, ETIMEDOUT, EBUSY "Device timeout"; EIO, EPIPE
/// "Device fault"; ENODEV, ENXIO, ENOENT "Device unavailable"; EACCES, EPERM, EROFS
/// "Permission denied"; anything else "Device I/O error".
ErrorNumber printerErrorFor(int errnoValue);

/// The report for a parallel port's status byte (LPGETSTATUS) read after a write failed with
/// EIO, which the driver gives for both "off-line" and "printer error": paper out (LP_POUTPA
/// set) "Out of paper", else off-line (LP_PSELECD clear) "Device timeout", else "Device fault".
ErrorNumber printerErrorForStatus(int portStatus);

/// The report for a printer that did not end well: "Device unavailable" for NotStarted,
/// "Device fault" for LeftUnread, "Device I/O error" for Failed; none for Succeeded.
std::optional<ErrorNumber> printerErrorForEnd(PrinterEnd end);

}  // namespace kivron
