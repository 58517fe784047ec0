#include "console/spooler_sink.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "console/settings.h"

extern char** environ;

namespace kivron {
namespace {

using Clock = std::chrono::steady_clock;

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

SpoolerSink::SpoolerSink(const std::string& command, int messagesFd) : messagesFd_(messagesFd) {
  int ends[2];
  // Both ends close on exec: the spooler gets the read end only as its standard input, and
  // no later child keeps the write end, which would hold the spooler's input open for ever.
  if (pipe2(ends, O_CLOEXEC) != 0) unavailable();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  // The terminal is the program's while it runs: what the spooler has to say goes to a file
  // of its own and is passed on when the run is over. Without one, the spooler writes where
  // the program's own output and error go.
  messages_ = memfd_create(settings::kSpoolerMessagesName, MFD_CLOEXEC);
  if (messages_ >= 0) {
    posix_spawn_file_actions_adddup2(&actions, messages_, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, messages_, STDERR_FILENO);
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
  const int result =
      posix_spawn(&child, settings::kShellPath, &actions, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  if (result != 0) {
    ::close(ends[1]);
    if (messages_ >= 0) ::close(messages_);
    unavailable();
  }
  // The pipe stays blocking: a spooler may take as long as it needs.
  fd_ = ends[1];
  spooler_ = child;
}

SpoolerSink::~SpoolerSink() {
  close();
  passOnMessages();
}

void SpoolerSink::sendByte(char byte) {
  for (;;) {
    const ssize_t written = ::write(fd_, &byte, 1);
    if (written == 1) return;
    const int error = written == 0 ? EAGAIN : errno;
    if (error == EINTR) continue;
    if (error == EPIPE) {
      // The spooler has stopped reading. When it has ended, its status says why: a command
      // that could not be started, or one that failed, is reported as it would be at the
      // close; otherwise it simply took no more.
      const std::optional<PrinterEnd> end = reap(settings::kSpoolerEndWait);
      if (end == PrinterEnd::NotStarted) unavailable();
      if (end == PrinterEnd::Failed) {
        raiseFatalError(ErrorNumber::DeviceIoError, FailingPoint::PrinterWrite);
      }
    }
    raiseFatalError(printerErrorFor(error), FailingPoint::PrinterWrite);
  }
}

PrinterEnd SpoolerSink::close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (spooler_ >= 0) {
    int status = 0;
    pid_t reaped;
    do {
      reaped = waitpid(spooler_, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    noteEnd(reaped, status);
  }
  return end_.value_or(PrinterEnd::Succeeded);
}

void SpoolerSink::noteEnd(pid_t reaped, int waitStatus) noexcept {
  spooler_ = -1;
  // With SIGCHLD ignored the kernel reaps the spooler itself (ECHILD): its status is lost,
  // and nothing says it failed.
  end_ = reaped < 0 ? PrinterEnd::Succeeded : endFor(waitStatus);
}

std::optional<PrinterEnd> SpoolerSink::reap(std::chrono::milliseconds wait) noexcept {
  if (spooler_ < 0) return end_;
  const Clock::time_point deadline = Clock::now() + wait;
  for (;;) {
    int status = 0;
    const pid_t reaped = waitpid(spooler_, &status, WNOHANG);
    if (reaped == spooler_ || (reaped < 0 && errno != EINTR)) {
      noteEnd(reaped, status);
      return end_;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(settings::kSpoolerPoll);
  }
}

void SpoolerSink::passOnMessages() noexcept {
  if (messages_ < 0) return;
  char buffer[4096];
  off_t offset = 0;
  bool passing = true;  // until the messages are all out, or their reader takes no more
  while (passing) {
    const ssize_t n = ::pread(messages_, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    offset += n;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(messagesFd_, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        passing = false;
        break;
      }
      done += w;
    }
  }
  ::close(messages_);
  messages_ = -1;
}

}  // namespace kivron
