#include "console/spooler_sink.h"

#include <sys/wait.h>  // the status macros only

#include <cerrno>

#include "floor/settings.h"

namespace kivron {
namespace {

using Clock = PrinterSystem::Clock;

[[noreturn]] void unavailable() {
  raiseFatalError(ErrorNumber::DeviceUnavailable, FailingPoint::PrinterWrite);
}

// A wait status as a spooler's end: the shell's 126 and 127 say that the command could not
// be run at all.
PrinterEnd endFor(int waitStatus) noexcept {
  if (!WIFEXITED(waitStatus)) return PrinterEnd::Failed;  // ended by a signal
  const int code = WEXITSTATUS(waitStatus);
  if (code == 126 || code == 127) return PrinterEnd::NotStarted;
  return code == 0 ? PrinterEnd::Succeeded : PrinterEnd::Failed;
}

}  // namespace

SpoolerSink::SpoolerSink(const std::string& command, int messagesFd, PrinterSystem& system)
    : system_(system), messagesFd_(messagesFd) {
  // The terminal is the program's while it runs: what the spooler has to say goes to a file
  // of its own and is passed on when the run is over.
  PrinterSystem::Spooler started;
  if (system_.startSpooler(command, started) != 0) unavailable();
  // The pipe stays blocking: a spooler may take as long as it needs.
  fd_ = started.input;
  spooler_ = started.process;
  messages_ = started.messages;
}

SpoolerSink::~SpoolerSink() {
  close();
  passOnMessages();
}

void SpoolerSink::sendByte(char byte) {
  for (;;) {
    const int written = system_.writeByte(fd_, byte);
    if (written == 1) break;
    const int error = written == 0 ? EAGAIN : -written;
    if (error == EINTR) continue;
    if (error == EPIPE) {
      // The spooler has stopped reading, and this byte is one it never read. When it has
      // ended, its status may say that the command could not be run at all, or that it
      // failed and said why (lp refusing a queue): that is the report, as at close.
      if (reapWithin(settings::kSpoolerEndWait)) raiseForEnded();
      raiseFatalError(ErrorNumber::DeviceFault, FailingPoint::PrinterWrite);
    }
    raiseFatalError(printerErrorFor(error), FailingPoint::PrinterWrite);
  }
  if (sentFirstByte_) return;
  sentFirstByte_ = true;
  // A command the shell cannot find never reads and ends at once; a spooler that works
  // reads its first byte soon. Either shows here, where a missing device is reported; a
  // spooler slow to read holds the run up no longer than the wait.
  const bool ended = awaitReadOrEnd(system_.now() + settings::kSpoolerStartWait);
  if (ended && end_ && *end_ != PrinterEnd::Succeeded) raiseForEnded();
}

// The report of a spooler that has ended while bytes were still to be sent: by its status
// when that says it failed, otherwise the bytes it never took are lost.
void SpoolerSink::raiseForEnded() {
  if (end_ == PrinterEnd::NotStarted) unavailable();
  if (end_ == PrinterEnd::Failed) {
    raiseFatalError(ErrorNumber::DeviceIoError, FailingPoint::PrinterWrite);
  }
  raiseFatalError(ErrorNumber::DeviceFault, FailingPoint::PrinterWrite);
}

PrinterEnd SpoolerSink::close() noexcept {
  if (fd_ >= 0) {
    // The input is held open until the spooler has read everything or has ended, so that
    // what it left unread can still be counted in the pipe.
    awaitReadOrEnd(std::nullopt);
    system_.close(fd_);
    fd_ = -1;
  }
  if (spooler_ >= 0) {
    int status = 0;
    const pid_t reaped = system_.reap(spooler_, true, status);
    noteEnd(reaped, status);
  }
  return end_.value_or(PrinterEnd::Succeeded);
}

bool SpoolerSink::awaitReadOrEnd(std::optional<Clock::time_point> deadline) noexcept {
  for (;;) {
    // An empty pipe: everything so far was read. A count that cannot be had says nothing
    // against the spooler.
    if (system_.unreadBytes(fd_) <= 0) return false;
    if (spooler_ < 0) return true;
    int status = 0;
    const pid_t reaped = system_.reap(spooler_, false, status);
    if (reaped != 0) {
      noteEnd(reaped, status);
      return true;
    }
    if (deadline && system_.now() >= *deadline) return false;
    system_.pause(settings::kSpoolerPoll);
  }
}

void SpoolerSink::noteEnd(pid_t reaped, int waitStatus) noexcept {
  spooler_ = -1;
  // With SIGCHLD ignored the kernel reaps the spooler itself (ECHILD): its status is lost,
  // and only the bytes it left say whether it failed.
  PrinterEnd end = reaped < 0 ? PrinterEnd::Succeeded : endFor(waitStatus);
  // Counted once the spooler has ended, the bytes still in the pipe are bytes it never read.
  // A spooler that failed has said so by its status (and its messages); one that claims
  // success with part of the listing unread has lost it.
  if (end == PrinterEnd::Succeeded && fd_ >= 0 && system_.unreadBytes(fd_) > 0) {
    end = PrinterEnd::LeftUnread;
  }
  end_ = end;
}

bool SpoolerSink::reapWithin(std::chrono::milliseconds wait) noexcept {
  if (spooler_ < 0) return end_.has_value();
  const Clock::time_point deadline = system_.now() + wait;
  for (;;) {
    int status = 0;
    const pid_t reaped = system_.reap(spooler_, false, status);
    if (reaped != 0) {
      noteEnd(reaped, status);
      return true;
    }
    if (system_.now() >= deadline) return false;
    system_.pause(settings::kSpoolerPoll);
  }
}

void SpoolerSink::passOnMessages() noexcept {
  if (messages_ < 0) return;
  char buffer[settings::kSpoolerMessagesBufferBytes];
  off_t offset = 0;
  bool passing = true;  // until the messages are all out, or their reader takes no more
  while (passing) {
    const ssize_t n = system_.readAt(messages_, buffer, sizeof buffer, offset);
    if (n <= 0) break;
    offset += n;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w =
          system_.writeSome(messagesFd_, buffer + done, static_cast<std::size_t>(n - done));
      if (w <= 0) {
        passing = false;
        break;
      }
      done += w;
    }
  }
  system_.close(messages_);
  messages_ = -1;
}

}  // namespace kivron
