// The printer's calls of the operating system, at the edge of the program: the only file
// of the printer that opens, writes, polls, spawns, waits and asks drivers and terminals.
#include "console/printer_system.h"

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

#include <cerrno>
#include <thread>

#include "floor/settings.h"

extern char** environ;

namespace kivron {
namespace {

int failed() {
  return -errno;
}

class RealPrinterSystem final : public PrinterSystem {
 public:
  int openForAppending(const std::string& path, bool create) override {
    // Non-blocking, so that a FIFO that nobody reads fails at once (ENXIO) instead of
    // waiting for a reader, and a printer that is not ready refuses a byte instead of
    // holding it. O_NOCTTY: a terminal named as the printer never becomes the controlling
    // terminal.
    int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_APPEND | O_NOCTTY;
    if (create) flags |= O_CREAT;
    int fd;
    do {
      fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd >= 0 ? fd : failed();
  }

  FileKind kindOf(int fd) override {
    struct stat status;
    if (fstat(fd, &status) != 0) return FileKind::Other;
    if (S_ISCHR(status.st_mode)) return FileKind::CharacterDevice;
    if (S_ISFIFO(status.st_mode)) return FileKind::Fifo;
    if (S_ISREG(status.st_mode)) return FileKind::RegularFile;
    return FileKind::Other;
  }

  bool makeBlocking(int fd) override {
    const int current = fcntl(fd, F_GETFL);
    return current >= 0 && fcntl(fd, F_SETFL, current & ~O_NONBLOCK) == 0;
  }

  void askToReportConditions(int fd) override {
    // Request numbers of type 6 belong to the printer drivers; any other device refuses the
    // request (ENOTTY), which is fine.
    ioctl(fd, LPABORT, 1);
  }

  std::optional<int> portStatus(int fd) override {
    int status = 0;
    if (ioctl(fd, LPGETSTATUS, &status) != 0) return std::nullopt;
    return status;
  }

  std::optional<termios> takeRawOutput(int fd) override {
    termios found{};
    if (!isatty(fd) || tcgetattr(fd, &found) != 0) return std::nullopt;
    termios raw = found;
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // TCSANOW: output processing applies as bytes are written, so nothing queued is
    // changed, and a printer held by XOFF cannot keep the program here.
    if (tcsetattr(fd, TCSANOW, &raw) != 0) return std::nullopt;
    return found;
  }

  void giveBackSettings(int fd, const termios& settings) override {
    // TCSANOW as above: the bytes already queued were written raw and stay so.
    tcsetattr(fd, TCSANOW, &settings);
  }

  int writeByte(int fd, char byte) override {
    const ssize_t written = ::write(fd, &byte, 1);
    return written >= 0 ? static_cast<int>(written) : failed();
  }

  bool waitWritable(int fd, std::chrono::milliseconds timeout) override {
    pollfd waiting{fd, POLLOUT, 0};
    // EINTR or an error: the next write tells what is the matter.
    return poll(&waiting, 1, static_cast<int>(timeout.count())) > 0;
  }

  void close(int fd) override { ::close(fd); }

  int startSpooler(const std::string& command, Spooler& started) override {
    int ends[2];
    // Both ends close on exec: the spooler gets the read end only as its standard input,
    // and no later child keeps the write end, which would hold the spooler's input open
    // for ever.
    if (pipe2(ends, O_CLOEXEC) != 0) return failed();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    // Without a file of its own, the spooler writes where the program's output and error go.
    const int messages = memfd_create(settings::kSpoolerMessagesName, MFD_CLOEXEC);
    if (messages >= 0) {
      posix_spawn_file_actions_adddup2(&actions, messages, STDOUT_FILENO);
      posix_spawn_file_actions_adddup2(&actions, messages, STDERR_FILENO);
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
      if (messages >= 0) ::close(messages);
      return -result;
    }
    started = Spooler{ends[1], child, messages};
    return 0;
  }

  int unreadBytes(int fd) override {
    // FIONREAD works on either end of a pipe, and after its reader has gone.
    int count = 0;
    return ioctl(fd, FIONREAD, &count) == 0 ? count : failed();
  }

  pid_t reap(pid_t process, bool block, int& waitStatus) override {
    pid_t reaped;
    do {
      reaped = waitpid(process, &waitStatus, block ? 0 : WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    return reaped >= 0 ? reaped : failed();
  }

  ssize_t readAt(int fd, char* buffer, std::size_t length, off_t offset) override {
    ssize_t n;
    do {
      n = ::pread(fd, buffer, length, offset);
    } while (n < 0 && errno == EINTR);
    return n >= 0 ? n : failed();
  }

  ssize_t writeSome(int fd, const char* bytes, std::size_t length) override {
    ssize_t n;
    do {
      n = ::write(fd, bytes, length);
    } while (n < 0 && errno == EINTR);
    return n >= 0 ? n : failed();
  }

  Clock::time_point now() override { return Clock::now(); }
  void pause(std::chrono::milliseconds length) override { std::this_thread::sleep_for(length); }
};

}  // namespace

PrinterSystem& realPrinterSystem() {
  static RealPrinterSystem system;
  return system;
}

}  // namespace kivron
