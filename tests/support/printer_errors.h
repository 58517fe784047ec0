// The printer's errno table as its documentation gives it (console/printer_sink.h), written
// out once for the tests and the printer fuzz target rather than taken from the code: each
// errno, its name, and the report and its text that a write failing with it gives. The last
// entries stand for "anything else".
#pragma once

#include <cerrno>
#include <cstddef>

#include "floor/fatal_error.h"

namespace kivron {

struct PrinterErrno {
  int value;
  const char* name;
  ErrorNumber report;
  const char* text;
};

inline constexpr PrinterErrno kPrinterErrnos[] = {
    {ENOSPC, "ENOSPC", ErrorNumber::OutOfPaper, "Out of paper"},
    {EAGAIN, "EAGAIN", ErrorNumber::DeviceTimeout, "Device timeout"},
    {ETIMEDOUT, "ETIMEDOUT", ErrorNumber::DeviceTimeout, "Device timeout"},
    {EBUSY, "EBUSY", ErrorNumber::DeviceTimeout, "Device timeout"},
    {EIO, "EIO", ErrorNumber::DeviceFault, "Device fault"},
    {EPIPE, "EPIPE", ErrorNumber::DeviceFault, "Device fault"},
    {ENODEV, "ENODEV", ErrorNumber::DeviceUnavailable, "Device unavailable"},
    {ENXIO, "ENXIO", ErrorNumber::DeviceUnavailable, "Device unavailable"},
    {ENOENT, "ENOENT", ErrorNumber::DeviceUnavailable, "Device unavailable"},
    {EACCES, "EACCES", ErrorNumber::PermissionDenied, "Permission denied"},
    {EPERM, "EPERM", ErrorNumber::PermissionDenied, "Permission denied"},
    {EROFS, "EROFS", ErrorNumber::PermissionDenied, "Permission denied"},
    {EFBIG, "EFBIG", ErrorNumber::DeviceIoError, "Device I/O error"},  // anything else
    {EINVAL, "EINVAL", ErrorNumber::DeviceIoError, "Device I/O error"},
    {ENOMEM, "ENOMEM", ErrorNumber::DeviceIoError, "Device I/O error"},
    {EDQUOT, "EDQUOT", ErrorNumber::DeviceIoError,
     "Device I/O error"},  // a full quota is not paper out
    {EBADF, "EBADF", ErrorNumber::DeviceIoError, "Device I/O error"},
    {ENOTTY, "ENOTTY", ErrorNumber::DeviceIoError, "Device I/O error"},
    {EINTR, "EINTR", ErrorNumber::DeviceIoError, "Device I/O error"},  // when not retried
    {EWOULDBLOCK, "EWOULDBLOCK", ErrorNumber::DeviceTimeout, "Device timeout"},
};

inline constexpr std::size_t kPrinterErrnoCount = sizeof kPrinterErrnos / sizeof kPrinterErrnos[0];

/// The report of a write that fails with `value`, by the table.
constexpr ErrorNumber printerReportFor(int value) {
  for (const PrinterErrno& entry : kPrinterErrnos) {
    if (entry.value == value) return entry.report;
  }
  return ErrorNumber::DeviceIoError;
}

}  // namespace kivron
