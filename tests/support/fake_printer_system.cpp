/*
 * Answers the printer calls from member state alone: writeByte tells the device from the spooler's
 * pipe by descriptor number, and failures come back as negative errno values. What the program did
 * earlier decides later answers: the bytes in received_ bring on the device's fault, the first
 * refusal starts its recovery time, and closing the pipe can end the spooler, whose status reap
 * hands out once. Deadlines are compared with now_, which a wait or a blocking reap moves straight
 * to the moment it needs.
 */
#include "tests/support/fake_printer_system.h"

#include <algorithm>
#include <cerrno>

namespace kivron {
namespace {

// A terminal's settings as a serial port has them: output processing on, XON/XOFF on.
termios terminalSettings() {
  termios settings{};
  settings.c_iflag = IXON | IXOFF;
  settings.c_oflag = OPOST | ONLCR;
  settings.c_cflag = CS8 | CREAD;
  return settings;
}

constexpr std::chrono::milliseconds kByteTime{1};  // each byte taken: a slow device

}  // namespace

int FakePrinterSystem::openForAppending(const std::string&, bool) {
  if (device_.openError != 0) return -device_.openError;
  ++open_;
  return kDeviceFd;
}

PrinterSystem::FileKind FakePrinterSystem::kindOf(int) {
  return device_.kind;
}

bool FakePrinterSystem::makeBlocking(int) {
  return !device_.blockingFails;
}

void FakePrinterSystem::askToReportConditions(int) {}

std::optional<int> FakePrinterSystem::portStatus(int) {
  return device_.portStatus;
}

std::optional<termios> FakePrinterSystem::takeRawOutput(int) {
  if (!device_.terminal) return std::nullopt;
  terminalRaw_ = true;
  return terminalSettings();
}

void FakePrinterSystem::giveBackSettings(int, const termios& settings) {
  // Only the four flag words are compared; terminalSettings builds the same values on every call,
  // so what takeRawOutput handed out needs no copy here.
  const termios found = terminalSettings();
  terminalRaw_ = false;
  settingsGivenBack_ = settings.c_iflag == found.c_iflag && settings.c_oflag == found.c_oflag &&
                       settings.c_cflag == found.c_cflag && settings.c_lflag == found.c_lflag;
}

bool FakePrinterSystem::readyNow() const {
  // False until a first refusal has been met, and for ever when readyAfter is unset.
  return device_.readyAfter && refusedSince_ && now_ >= *refusedSince_ + *device_.readyAfter;
}

std::size_t FakePrinterSystem::readLimit() const {
  return spooler_.reads;
}

bool FakePrinterSystem::ended() {
  if (!spoolerStarted_) return false;
  // endsAt counts from the clock's zero, not from the moment startSpooler ran.
  if (spooler_.endsAt && now_ >= Clock::time_point{} + *spooler_.endsAt) return true;
  return endedAtInput_;
}

int FakePrinterSystem::writeByte(int fd, char byte) {
  ++writeCalls_;
  if (fd == kPipeFd) {
    // Judged before the byte goes in: with reads at 3 and closesInputWhenItStops set, three bytes
    // are taken and the fourth gets EPIPE; without that flag the fourth lands in piped_ but not in
    // received_.
    const bool readerGone =
        ended() || (spooler_.closesInputWhenItStops && piped_.size() >= readLimit());
    if (inputClosed_ || readerGone) return -EPIPE;
    piped_ += byte;
    if (piped_.size() <= readLimit()) received_ += byte;
    now_ += kByteTime;
    return 1;
  }
  if (fd != kDeviceFd) return -EBADF;
  if (device_.terminal && !terminalRaw_) wroteCooked_ = true;
  if (received_.size() >= device_.takes) {
    switch (device_.fault) {
      case Device::Fault::Error:
        return -device_.error;
      case Device::Fault::NothingTaken:
        return 0;
      case Device::Fault::NotReady:
        if (!refusedSince_) {
          refusedSince_ = now_;  // the first byte of the fault is always refused
          return -EAGAIN;
        }
        if (!readyNow()) return -EAGAIN;
        // Lifting the limit ends the fault for good, and the break lets this very byte be taken
        // below.
        device_.takes = kNever;
        break;
    }
  }
  received_ += byte;
  now_ += kByteTime;
  return 1;
}

bool FakePrinterSystem::waitWritable(int, std::chrono::milliseconds timeout) {
  if (device_.pollSaysReadyAtOnce) return true;
  const bool refusing = received_.size() >= device_.takes;
  if (!refusing) return true;
  if (device_.fault == Device::Fault::NotReady && device_.readyAfter && refusedSince_) {
    // A refusal at 10 ms with readyAfter 50 ms is ready at 60 ms: a wait of 100 ms begun at 10 ms
    // moves the clock to 60 and succeeds, one of 20 ms stops at 30 and fails.
    const Clock::time_point ready = *refusedSince_ + *device_.readyAfter;
    if (ready <= now_ + timeout) {
      if (ready > now_) now_ = ready;
      return true;
    }
  }
  now_ += timeout;
  return false;
}

void FakePrinterSystem::close(int fd) {
  if (fd == kPipeFd) {
    inputClosed_ = true;
    // A spooler that reads everything sees the end of its input and ends.
    if (!spooler_.endsAt) endedAtInput_ = true;
  }
  if (fd == kDeviceFd || fd == kPipeFd || fd == kMessagesFd) --open_;
}

int FakePrinterSystem::startSpooler(const std::string&, PrinterSystem::Spooler& started) {
  if (spooler_.startError != 0) return -spooler_.startError;
  spoolerStarted_ = true;
  // The pipe and the messages descriptor; close takes one off for each.
  open_ += 2;
  started = PrinterSystem::Spooler{kPipeFd, kSpoolerPid, kMessagesFd};
  return 0;
}

int FakePrinterSystem::unreadBytes(int fd) {
  if (fd != kPipeFd || inputClosed_) return -EBADF;
  // With 10 bytes piped and reads at 4, 6 are unread.
  const std::size_t read = std::min(piped_.size(), readLimit());
  return static_cast<int>(piped_.size() - read);
}

pid_t FakePrinterSystem::reap(pid_t process, bool block, int& waitStatus) {
  if (process != kSpoolerPid || reaped_) return -ECHILD;
  if (!ended()) {
    if (!block) return 0;
    if (!spooler_.endsAt) return -EDEADLK;  // would wait for ever: a fault of the caller
    if (now_ < Clock::time_point{} + *spooler_.endsAt)
      now_ = Clock::time_point{} + *spooler_.endsAt;
  }
  // Set before the kernel case is looked at, so a later reap gives ECHILD either way.
  reaped_ = true;
  if (spooler_.reapedByKernel) return -ECHILD;
  waitStatus = spooler_.waitStatus;
  return process;
}

ssize_t FakePrinterSystem::readAt(int fd, char* buffer, std::size_t length, off_t offset) {
  if (fd != kMessagesFd) return -EBADF;
  const std::string& messages = spooler_.messages;
  if (offset < 0 || static_cast<std::size_t>(offset) >= messages.size()) return 0;
  // In small pieces, so that a message is passed on over several reads.
  const std::size_t n =
      std::min({length, messages.size() - static_cast<std::size_t>(offset), std::size_t{7}});
  messages.copy(buffer, n, static_cast<std::size_t>(offset));
  return static_cast<ssize_t>(n);
}

ssize_t FakePrinterSystem::writeSome(int, const char* bytes, std::size_t length) {
  // A reader that takes a few bytes at a time, and none once it has gone.
  const std::size_t room =
      spooler_.messagesTaken - std::min(spooler_.messagesTaken, passedOn_.size());
  // With messagesTaken at 12, a long message goes out as 5, 5 and 2 bytes, then EPIPE.
  if (room == 0) return -EPIPE;
  const std::size_t n = std::min({length, room, std::size_t{5}});
  passedOn_.append(bytes, n);
  return static_cast<ssize_t>(n);
}

}  // namespace kivron
