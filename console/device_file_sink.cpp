#include "console/device_file_sink.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

#include "console/settings.h"

namespace kivron {
namespace {

using Clock = std::chrono::steady_clock;

int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

[[noreturn]] void unavailable() {
  raiseFatalError(ErrorNumber::DeviceUnavailable, FailingPoint::PrinterWrite);
}

}  // namespace

DeviceFileSink::DeviceFileSink(const std::string& path, bool named,
                               std::chrono::milliseconds readyWait)
    : readyWait_(readyWait) {
  // Non-blocking, so that a FIFO that nobody reads fails at once (ENXIO) instead of waiting
  // for a reader, and a printer that is not ready refuses a byte instead of holding it.
  // O_NOCTTY: a terminal named as the printer never becomes the controlling terminal.
  // O_CREAT only for a path the user named: the default device is never made a file.
  int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_APPEND | O_NOCTTY;
  if (named) flags |= O_CREAT;
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) unavailable();

  // A directory's open fails already (EISDIR); a block device, a socket or a failed fstat
  // or fcntl end here.
  struct stat status;
  std::optional<Kind> kind;  // none: not accepted
  if (fstat(fd, &status) == 0) {
    if (S_ISCHR(status.st_mode)) kind = Kind::CharacterDevice;
    if (S_ISFIFO(status.st_mode)) kind = Kind::Fifo;
    if (S_ISREG(status.st_mode)) kind = Kind::RegularFile;  // appended to, never truncated
  }
  if (kind == Kind::Fifo || kind == Kind::RegularFile) {
    // Once open, a FIFO may take as long as its reader needs.
    const int current = fcntl(fd, F_GETFL);
    if (current < 0 || fcntl(fd, F_SETFL, current & ~O_NONBLOCK) != 0) kind.reset();
  }
  if (!kind) {
    ::close(fd);
    unavailable();
  }
  if (kind == Kind::CharacterDevice) {
    // Ask the printer driver to report paper out, off-line or an error at once instead of
    // waiting for the condition to clear. Request numbers of type 6 belong to the printer
    // drivers; any other device refuses the request (ENOTTY), which is fine.
    ioctl(fd, LPABORT, 1);
  }
  fd_ = fd;
  kind_ = *kind;
}

void DeviceFileSink::sendByte(char byte) {
  std::optional<Clock::time_point> deadline;  // set when the device first refuses this byte
  bool pollSaidReady = false;
  for (;;) {
    // Exactly one byte per write(2): a failure belongs to the byte that meets it, and
    // nothing after it has been handed to the device.
    const ssize_t written = ::write(fd_, &byte, 1);
    if (written == 1) return;
    const int error = written == 0 ? EAGAIN : errno;  // 0: the device took nothing
    if (error == EINTR) continue;
    const bool notReady = error == EAGAIN || error == EWOULDBLOCK;
    if (!notReady || kind_ != Kind::CharacterDevice) {
      raiseFatalError(writeErrorFor(error), FailingPoint::PrinterWrite);
    }
    if (!deadline) deadline = Clock::now() + readyWait_;
    if (Clock::now() >= *deadline) {
      raiseFatalError(ErrorNumber::DeviceTimeout, FailingPoint::PrinterWrite);
    }
    if (pollSaidReady) {
      std::this_thread::sleep_for(
          std::min<Clock::duration>(settings::kPrinterRetryPause, *deadline - Clock::now()));
    }
    pollfd waiting{fd_, POLLOUT, 0};
    // EINTR or an error: the next write tells what is the matter.
    pollSaidReady = poll(&waiting, 1, millisecondsUntil(*deadline)) > 0;
  }
}

ErrorNumber DeviceFileSink::writeErrorFor(int errnoValue) const {
  if (kind_ == Kind::CharacterDevice && errnoValue == EIO) {
    int portStatus = 0;
    if (ioctl(fd_, LPGETSTATUS, &portStatus) == 0) return printerErrorForStatus(portStatus);
  }
  return printerErrorFor(errnoValue);
}

PrinterEnd DeviceFileSink::close() noexcept {
  // A close(2) result says nothing new: every byte was checked as it was written.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  return PrinterEnd::Succeeded;
}

}  // namespace kivron
