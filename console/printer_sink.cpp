#include "console/printer_sink.h"

#include <linux/lp.h>

#include <cerrno>

namespace kivron {

ErrorNumber printerErrorFor(int errnoValue) {
  switch (errnoValue) {
    case ENOSPC:  // paper out, as the Linux printer drivers report it
      return ErrorNumber::OutOfPaper;
    case EAGAIN:  // not ready (EWOULDBLOCK is the same value on Linux)
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case ETIMEDOUT:
    case EBUSY:
      return ErrorNumber::DeviceTimeout;
    case EIO:    // printer error, or off-line on a parallel port
    case EPIPE:  // the FIFO's reader or the spooler is gone
      return ErrorNumber::DeviceFault;
    case ENODEV:  // the unit is gone (a USB printer unplugged)
    case ENXIO:
    case ENOENT:
      return ErrorNumber::DeviceUnavailable;
    case EACCES:
    case EPERM:
    case EROFS:
      return ErrorNumber::PermissionDenied;
    default:
      return ErrorNumber::DeviceIoError;
  }
}

ErrorNumber printerErrorForStatus(int portStatus) {
  // The order is the driver's own (lp_check_status): paper out first, then off-line, then
  // the error line, which is active low.
  if ((portStatus & LP_POUTPA) != 0) return ErrorNumber::OutOfPaper;
  if ((portStatus & LP_PSELECD) == 0) return ErrorNumber::DeviceTimeout;
  return ErrorNumber::DeviceFault;  // LP_PERRORP low, or an EIO the status does not explain
}

std::optional<ErrorNumber> printerErrorForEnd(PrinterEnd end) {
  switch (end) {
    case PrinterEnd::NotStarted:
      return ErrorNumber::DeviceUnavailable;
    case PrinterEnd::LeftUnread:
      return ErrorNumber::DeviceFault;
    case PrinterEnd::Failed:
      return ErrorNumber::DeviceIoError;
    case PrinterEnd::Succeeded:
      break;
  }
  return std::nullopt;
}

}  // namespace kivron
