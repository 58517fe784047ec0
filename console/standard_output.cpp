/*
 * Bytes for standard output gather in two buffers: redirected text is encoded as it is sent on,
 * terminal bytes go unchanged, and both normally end in writeAll. A direct write through
 * writeStandardOutput overtakes whatever is still gathered, so flush first where order matters. A
 * failed writeAll never returns to its caller.
 */
#include "console/standard_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/locale_characters.h"
#include "console/terminal_bytes.h"
#include "console/terminal_console.h"
#include "console/terminal_state.h"

namespace kivron::platform {
namespace {

// The error is passed in because giving the terminal back may change errno; _exit runs no
// destructors that could do it later.
[[noreturn]] void failStandardOutput(int error) {
  giveTerminalBack();
  char message[160];
  const int n = std::snprintf(message, sizeof message, "kivron: cannot write standard output: %s\n",
                              std::strerror(error));
  if (n > 0) writeAllRaw(STDERR_FILENO, message, static_cast<std::size_t>(n));
  ::_exit(1);
}

PlainTextEncoder gPlainText{&localeIsUtf8};

class StandardOutputWrites final : public ByteSink {
 public:
  void write(std::string_view bytes) override { writeAll(STDOUT_FILENO, gPlainText.encode(bytes)); }
};

class TerminalWrites final : public ByteSink {
 public:
  void write(std::string_view bytes) override { writeAll(STDOUT_FILENO, bytes); }
};

StandardOutputWrites gStandardOutputWrites;
GatheringSink gOutput(gStandardOutputWrites);
TerminalWrites gTerminalWrites;
GatheringSink gTerminalOutput(gTerminalWrites);

}  // namespace

GatheringSink& plainStandardOutput() {
  return gOutput;
}

void TerminalSink::write(std::string_view bytes) {
  gTerminalOutput.write(bytes);
}

void flushStandardOutput() {
  gOutput.flush();
  gTerminalOutput.flush();
}

// Avoids writeAll, whose failure path calls snprintf, unfit for a signal handler. Text in gOutput
// stays unsent.
void flushGatheredOutput() {
  const std::string_view pending = gTerminalOutput.takeGathered();
  writeAllRaw(STDOUT_FILENO, pending.data(), pending.size());
}

void writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // The result of poll is ignored: the next write reports any real error.
        pollfd w{fd, POLLOUT, 0};
        ::poll(&w, 1, -1);
        continue;
      }
      failStandardOutput(errno);
    }
    // After a short write, say 4 of 10 bytes, the loop sends the remaining 6.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace kivron::platform

namespace kivron {

void writeStandardOutput(std::string_view bytes) {
  platform::writeAll(STDOUT_FILENO, bytes);
}

}  // namespace kivron
