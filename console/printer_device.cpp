#include "console/printer_device.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>

extern char** environ;

namespace kivron {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kShell = "/bin/sh";

// A driver without a poll method (the parallel port's lp) reports "ready" at once; when a
// byte is refused again right after such an answer, this pause keeps the retries from
// occupying a processor for the whole wait.
constexpr std::chrono::milliseconds kRetryPause{100};

// A spooler whose input is closed is usually on its way out; how long to wait for its
// status before a refused byte is reported without it, and how often to look.
constexpr std::chrono::milliseconds kSpoolerEndWait{2000};
constexpr std::chrono::milliseconds kSpoolerPoll{5};

int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace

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

PrinterDevice::PrinterDevice(std::string setting, std::chrono::milliseconds readyWait)
    : setting_(std::move(setting)), readyWait_(readyWait) {}

PrinterDevice PrinterDevice::fromEnvironment() {
  const char* setting = std::getenv("KIVRON_PRINTER");
  return PrinterDevice(setting != nullptr ? setting : "");
}

PrinterDevice::~PrinterDevice() {
  if (!closed_) {
    closed_ = true;
    release();
  }
  if (spoolerMessages_ >= 0) ::close(spoolerMessages_);
}

void PrinterDevice::passOnSpoolerMessages(int fd) {
  if (spoolerMessages_ < 0) return;
  char buffer[4096];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(spoolerMessages_, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    offset += n;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(fd, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return;
      done += w;
    }
  }
  ::close(spoolerMessages_);
  spoolerMessages_ = -1;
}

void PrinterDevice::write(std::string_view bytes) {
  for (const char byte : bytes) {
    if (failed_ || closed_) return;
    if (kind_ == Kind::Closed) open();
    sendByte(byte);
  }
}

void PrinterDevice::close() {
  if (closed_) return;
  closed_ = true;
  const SpoolerEnd end = release();
  // After a failure there is no second report, whatever the spooler's status.
  if (failed_) return;
  if (end == SpoolerEnd::NotStarted) {
    fail(ErrorNumber::DeviceUnavailable, FailingPoint::PrinterClose);
  }
  if (end == SpoolerEnd::Failed) fail(ErrorNumber::DeviceIoError, FailingPoint::PrinterClose);
}

void PrinterDevice::open() {
  if (!setting_.empty() && setting_.front() == '|') {
    openSpooler(setting_.substr(1));
  } else if (setting_.empty()) {
    openPath(std::string(kDefaultPath), false);
  } else {
    openPath(setting_, true);
  }
}

void PrinterDevice::openSpooler(const std::string& command) {
  int ends[2];
  // Both ends close on exec: the spooler gets the read end only as its standard input, and
  // no later child keeps the write end, which would hold the spooler's input open for ever.
  if (pipe2(ends, O_CLOEXEC) != 0) fail(ErrorNumber::DeviceUnavailable, FailingPoint::PrinterWrite);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  // The terminal is the program's while it runs: what the spooler has to say goes to a file
  // of its own and is passed on when the run is over. Without one, the spooler writes where
  // the program's own output and error go.
  if (spoolerMessages_ < 0) spoolerMessages_ = memfd_create("kivron-spooler", MFD_CLOEXEC);
  if (spoolerMessages_ >= 0) {
    posix_spawn_file_actions_adddup2(&actions, spoolerMessages_, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, spoolerMessages_, STDERR_FILENO);
  }
  // The program ignores SIGPIPE for itself; the spooler and its pipelines get the usual
  // disposition back, and no signal blocked.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigmask(&attributes, &noneBlocked);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string shellName = "sh";
  std::string option = "-c";
  std::string commandText = command;
  char* arguments[] = {shellName.data(), option.data(), commandText.data(), nullptr};
  pid_t child = -1;
  const int result = posix_spawn(&child, kShell, &actions, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  if (result != 0) {
    ::close(ends[1]);
    fail(ErrorNumber::DeviceUnavailable, FailingPoint::PrinterWrite);
  }
  // The pipe stays blocking: a spooler may take as long as it needs.
  fd_ = ends[1];
  spooler_ = child;
  kind_ = Kind::Spooler;
}

void PrinterDevice::openPath(const std::string& path, bool named) {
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
  if (fd < 0) fail(ErrorNumber::DeviceUnavailable, FailingPoint::PrinterWrite);

  // A directory's open fails already (EISDIR); a block device, a socket or a failed fstat
  // or fcntl end here.
  struct stat status;
  Kind kind = Kind::Closed;  // not accepted
  if (fstat(fd, &status) == 0) {
    if (S_ISCHR(status.st_mode)) kind = Kind::CharacterDevice;
    if (S_ISFIFO(status.st_mode)) kind = Kind::Fifo;
    if (S_ISREG(status.st_mode)) kind = Kind::RegularFile;  // appended to, never truncated
  }
  if (kind == Kind::Fifo || kind == Kind::RegularFile) {
    // Once open, a FIFO may take as long as its reader needs.
    const int current = fcntl(fd, F_GETFL);
    if (current < 0 || fcntl(fd, F_SETFL, current & ~O_NONBLOCK) != 0) kind = Kind::Closed;
  }
  if (kind == Kind::Closed) {
    ::close(fd);
    fail(ErrorNumber::DeviceUnavailable, FailingPoint::PrinterWrite);
  }
  if (kind == Kind::CharacterDevice) {
    // Ask the printer driver to report paper out, off-line or an error at once instead of
    // waiting for the condition to clear. Request numbers of type 6 belong to the printer
    // drivers; any other device refuses the request (ENOTTY), which is fine.
    ioctl(fd, LPABORT, 1);
  }
  fd_ = fd;
  kind_ = kind;
}

void PrinterDevice::sendByte(char byte) {
  std::optional<Clock::time_point> deadline;  // set when the device first refuses this byte
  bool pollSaidReady = false;
  for (;;) {
    // Exactly one byte per write(2): a failure belongs to the byte that meets it, and
    // nothing after it has been handed to the device.
    const ssize_t written = ::write(fd_, &byte, 1);
    if (written == 1) return;
    const int error = written == 0 ? EAGAIN : errno;  // 0: the device took nothing
    if (error == EINTR) continue;
    if (error == EPIPE && kind_ == Kind::Spooler) {
      // The spooler has stopped reading. When it has ended, its status says why: a command
      // that could not be started, or one that failed, is reported as it would be at the
      // close; otherwise it simply took no more.
      const std::optional<SpoolerEnd> end = reapSpooler(kSpoolerEndWait);
      if (end == SpoolerEnd::NotStarted) {
        fail(ErrorNumber::DeviceUnavailable, FailingPoint::PrinterWrite);
      }
      if (end == SpoolerEnd::Failed) fail(ErrorNumber::DeviceIoError, FailingPoint::PrinterWrite);
    }
    const bool notReady = error == EAGAIN || error == EWOULDBLOCK;
    if (!notReady || kind_ != Kind::CharacterDevice) {
      fail(writeErrorFor(error), FailingPoint::PrinterWrite);
    }
    if (!deadline) deadline = Clock::now() + readyWait_;
    if (Clock::now() >= *deadline) fail(ErrorNumber::DeviceTimeout, FailingPoint::PrinterWrite);
    if (pollSaidReady) {
      std::this_thread::sleep_for(std::min<Clock::duration>(kRetryPause, *deadline - Clock::now()));
    }
    pollfd waiting{fd_, POLLOUT, 0};
    // EINTR or an error: the next write tells what is the matter.
    pollSaidReady = poll(&waiting, 1, millisecondsUntil(*deadline)) > 0;
  }
}

ErrorNumber PrinterDevice::writeErrorFor(int errnoValue) const {
  if (kind_ == Kind::CharacterDevice && errnoValue == EIO) {
    int portStatus = 0;
    if (ioctl(fd_, LPGETSTATUS, &portStatus) == 0) return printerErrorForStatus(portStatus);
  }
  return printerErrorFor(errnoValue);
}

PrinterDevice::SpoolerEnd PrinterDevice::release() noexcept {
  // A close(2) result says nothing new: every byte was checked as it was written.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  kind_ = Kind::Closed;
  if (spooler_ >= 0) {
    int status = 0;
    pid_t reaped;
    do {
      reaped = waitpid(spooler_, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    noteSpoolerEnd(reaped, status);
  }
  return spoolerEnd_.value_or(SpoolerEnd::Succeeded);
}

void PrinterDevice::noteSpoolerEnd(pid_t reaped, int waitStatus) noexcept {
  spooler_ = -1;
  // With SIGCHLD ignored the kernel reaps the spooler itself (ECHILD): its status is lost,
  // and nothing says it failed.
  spoolerEnd_ = reaped < 0 ? SpoolerEnd::Succeeded : spoolerEndFor(waitStatus);
}

PrinterDevice::SpoolerEnd PrinterDevice::spoolerEndFor(int waitStatus) noexcept {
  if (!WIFEXITED(waitStatus)) return SpoolerEnd::Failed;  // ended by a signal
  const int code = WEXITSTATUS(waitStatus);
  if (code == 126 || code == 127) return SpoolerEnd::NotStarted;
  return code == 0 ? SpoolerEnd::Succeeded : SpoolerEnd::Failed;
}

std::optional<PrinterDevice::SpoolerEnd> PrinterDevice::reapSpooler(
    std::chrono::milliseconds wait) noexcept {
  if (spooler_ < 0) return spoolerEnd_;
  const Clock::time_point deadline = Clock::now() + wait;
  for (;;) {
    int status = 0;
    const pid_t reaped = waitpid(spooler_, &status, WNOHANG);
    if (reaped == spooler_ || (reaped < 0 && errno != EINTR)) {
      noteSpoolerEnd(reaped, status);
      return spoolerEnd_;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kSpoolerPoll);
  }
}

void PrinterDevice::fail(ErrorNumber number, FailingPoint point) {
  failed_ = true;
  raiseFatalError(number, point);
}

}  // namespace kivron
