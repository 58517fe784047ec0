#include "console/device_file_sink.h"

#include <algorithm>
#include <cerrno>

#include "floor/settings.h"

namespace kivron {
namespace {

using Clock = PrinterSystem::Clock;

[[noreturn]] void unavailable() {
  raiseFatalError(ErrorNumber::DeviceUnavailable, FailingPoint::PrinterWrite);
}

std::chrono::milliseconds timeUntil(Clock::time_point deadline, Clock::time_point now) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
  return std::max(left, std::chrono::milliseconds(0));
}

}  // namespace

DeviceFileSink::DeviceFileSink(const std::string& path, bool named,
                               std::chrono::milliseconds readyWait, PrinterSystem& system)
    : system_(system), readyWait_(readyWait) {
  const int fd = system_.openForAppending(path, named);
  if (fd < 0) unavailable();

  // A directory's open fails already (EISDIR); a block device, a socket or a failed fstat
  // or fcntl end here.
  Kind kind = system_.kindOf(fd);
  if (kind == Kind::Fifo || kind == Kind::RegularFile) {
    // Once open, a FIFO may take as long as its reader needs.
    if (!system_.makeBlocking(fd)) kind = Kind::Other;
  }
  if (kind == Kind::Other) {
    system_.close(fd);
    unavailable();
  }
  if (kind == Kind::CharacterDevice) {
    // Paper out, off-line or an error reported at once, not waited out.
    system_.askToReportConditions(fd);
    // A serial printer gets the bytes as a file does: a terminal's output processing would
    // turn each CR LF into CR CR LF.
    terminalSettings_ = system_.takeRawOutput(fd);
  }
  fd_ = fd;
  kind_ = kind;
}

void DeviceFileSink::sendByte(char byte) {
  std::optional<Clock::time_point> deadline;  // set when the device first refuses this byte
  bool pollSaidReady = false;
  for (;;) {
    // Exactly one byte per write(2): a failure belongs to the byte that meets it, and
    // nothing after it has been handed to the device.
    const int written = system_.writeByte(fd_, byte);
    if (written == 1) return;
    const int error = written == 0 ? EAGAIN : -written;  // 0: the device took nothing
    if (error == EINTR) continue;
    const bool notReady = error == EAGAIN || error == EWOULDBLOCK;
    if (!notReady || kind_ != Kind::CharacterDevice) {
      raiseFatalError(writeErrorFor(error), FailingPoint::PrinterWrite);
    }
    Clock::time_point now = system_.now();
    if (!deadline) deadline = now + readyWait_;
    if (now >= *deadline) {
      raiseFatalError(ErrorNumber::DeviceTimeout, FailingPoint::PrinterWrite);
    }
    if (pollSaidReady) {
      // A driver without a poll method says "ready" at once: pause before the next try.
      system_.pause(std::min(settings::kPrinterRetryPause, timeUntil(*deadline, now)));
      now = system_.now();
    }
    pollSaidReady = system_.waitWritable(fd_, timeUntil(*deadline, now));
  }
}

ErrorNumber DeviceFileSink::writeErrorFor(int errnoValue) const {
  if (kind_ == Kind::CharacterDevice && errnoValue == EIO) {
    if (const std::optional<int> status = system_.portStatus(fd_)) {
      return printerErrorForStatus(*status);
    }
  }
  return printerErrorFor(errnoValue);
}

PrinterEnd DeviceFileSink::close() noexcept {
  if (fd_ >= 0) {
    if (terminalSettings_) system_.giveBackSettings(fd_, *terminalSettings_);
    // A close(2) result says nothing new: every byte was checked as it was written.
    system_.close(fd_);
  }
  terminalSettings_.reset();
  fd_ = -1;
  return PrinterEnd::Succeeded;
}

}  // namespace kivron
