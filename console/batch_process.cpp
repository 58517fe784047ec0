#include "console/batch_process.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace kivron {

void prepareBatchProcess() {
  std::signal(SIGPIPE, SIG_IGN);
}

unsigned availableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  // The call fails where the kernel's mask is larger than cpu_set_t; the count of online
  // processors then serves instead.
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0) {
    const int count = CPU_COUNT(&cores);
    if (count > 0) return static_cast<unsigned>(count);
  }
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1u;
}

long long regularFileSize(std::FILE* file) {
  struct stat status {};
  if (::fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return status.st_size;
}

int unreadableInputReason(std::FILE* file) {
  struct stat status {};
  if (::fstat(fileno(file), &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  const int inputFlags = ::fcntl(STDIN_FILENO, F_GETFL);
  if (inputFlags < 0 || (inputFlags & O_ACCMODE) != O_WRONLY) return 0;
  if (fileno(file) == STDIN_FILENO) return EBADF;
  struct stat input {};
  if (::fstat(STDIN_FILENO, &input) == 0 && input.st_dev == status.st_dev &&
      input.st_ino == status.st_ino) {
    return EBADF;
  }
  return 0;
}

void writeStandardError(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    // A signal may interrupt the write before any byte is sent, so it is tried again; other errors
    // drop the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

ProgressLine::ProgressLine() : terminal_(::isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
  erase();
}

void ProgressLine::blankOut() {
  if (text_.empty()) return;
  // Blanks over the old text rather than an erase sequence: any terminal takes them.
  std::string blank = "\r";
  blank.append(text_.size(), ' ');
  blank += '\r';
  writeStandardError(blank);
}

void ProgressLine::show(std::string_view text) {
  if (!terminal_) return;
  // Never as wide as the terminal: a line that wrapped could not be rewritten with CR, and
  // one that fills the last column leaves some terminals waiting to wrap. The text is ASCII.
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    text = text.substr(0, static_cast<std::size_t>(size.ws_col) - 1);
  }
  std::string line = "\r";
  line += text;
  // A shorter text leaves the end of the longer one: blank it.
  if (text.size() < text_.size()) {
    line.append(text_.size() - text.size(), ' ');
    line += '\r';
    line += text;
  }
  writeStandardError(line);
  text_ = text;
}

void ProgressLine::message(std::string_view message) {
  if (!terminal_ || text_.empty()) {
    writeStandardError(message);
    return;
  }
  // blankOut leaves text_ as it is, so the line can be drawn again below the message.
  blankOut();
  writeStandardError(message);
  writeStandardError(std::string("\r") + text_);
}

void ProgressLine::erase() {
  if (!terminal_) return;
  blankOut();
  text_.clear();
}

}  // namespace kivron
