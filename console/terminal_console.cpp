// The terminal and the process, at the edge of the program: the only file that touches
// termios, ioctl, signals, poll and the raw reads and writes of the terminal. It owns the
// state the signal handlers need to give the terminal back, the descriptors as byte source
// and sink, and the wiring of the console. What is sent is built by the renderers
// (page_renderer.h, echo_renderer.h); it sends, besides, at the hand-back:
//   ESC [ r               full-screen scroll region
//   ESC [ row ; 1 H       to the label row, then to the first row below the last text
//   ESC [ 2 K             the label row erased, when it is shown
//   CR LF                 from the last row, when the last text stands on it
//   ESC [ 0 SP q          the terminal's default cursor shape (ESC [ ? 0 c on the Linux console)
//   ESC [ 0 m             default attributes
//   ESC [ ? 25 h          the cursor shown
// Everything for the terminal on standard output is gathered and written once before the
// program waits for a key, sleeps or ends: a key's redraw, a page, a listing is one write.

#include "console/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "floor/byte_source.h"
#include "console/echo_renderer.h"
#include "floor/fatal_error.h"
#include "floor/gathering_sink.h"
#include "console/key_decoder.h"
#include "console/key_reader.h"
#include "console/locale_characters.h"
#include "console/page_renderer.h"
#include "floor/settings.h"

extern char** environ;

namespace kivron {
namespace {

// --- state shared with the signal handlers ----------------------------------------------
// Only what a handler needs to give the terminal back, in a form it can use without
// allocating or locking.

struct TerminalRestoreState {
  int settingsFd = -1;  // the terminal whose settings were changed, or -1
  termios savedSettings{};
  termios rawSettings{};
  int screenFd = -1;  // the terminal the page is mirrored to, or -1
  bool linuxConsole = false;
  int echoFd = -1;                 // the controlling terminal beside redirected output, or -1
  volatile sig_atomic_t rows = 0;  // the page's rows
  volatile sig_atomic_t handBackRow = 1;    // may be rows + 1: below the last row
  volatile sig_atomic_t labelRowShown = 0;  // the labels stand on the last row
  volatile sig_atomic_t echoMidLine = 0;    // the echo's row holds an unfinished line
  volatile sig_atomic_t given = 0;          // 1 once the terminal has been given back
  volatile sig_atomic_t resumed = 0;        // set by SIGCONT: redraw the page
  volatile sig_atomic_t windowChanged = 0;  // set by SIGWINCH: take the new size
  int wakeFd[2] = {-1, -1};  // the handlers write a byte here, to end a wait for a key
};

TerminalRestoreState gTerminal;

void writeAllRaw(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Formats a positive number without the C library, for the signal handlers.
char* appendNumber(char* out, int value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && count < 12);
  while (count > 0) *out++ = digits[--count];
  return out;
}

char* appendText(char* out, const char* text) {
  while (*text) *out++ = *text++;
  return out;
}

char* appendRowStart(char* out, int row) {
  out = appendText(out, "\x1b[");
  out = appendNumber(out, row);
  return appendText(out, ";1H");
}

// Wakes a wait for a key from a signal handler; a full pipe has woken it already.
void wakeKeyWait() {
  if (gTerminal.wakeFd[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(gTerminal.wakeFd[1], &byte, 1);
  }
}

void flushGatheredOutput();

// Gives the terminal back. Async-signal-safe: called from the handlers as well as from the
// normal way out.
void giveTerminalBack() {
  if (gTerminal.given) return;
  gTerminal.given = 1;
  const char* defaultShape = gTerminal.linuxConsole ? "\x1b[?0c" : "\x1b[0 q";
  if (gTerminal.screenFd >= 0) {
    flushGatheredOutput();  // the page as far as it was drawn comes first
    char buffer[128];
    char* p = buffer;
    p = appendText(p, "\x1b[r");  // the full scroll region; it homes the cursor
    const int rows = static_cast<int>(gTerminal.rows);
    if (gTerminal.labelRowShown) p = appendText(appendRowStart(p, rows), "\x1b[2K");
    const int row = static_cast<int>(gTerminal.handBackRow);
    if (row <= rows) {
      p = appendRowStart(p, row);
    } else {
      p = appendText(appendRowStart(p, rows), "\r\n");  // the screen scrolls by one
    }
    p = appendText(p, "\x1b[0m");
    p = appendText(p, defaultShape);
    p = appendText(p, "\x1b[?25h");
    writeAllRaw(gTerminal.screenFd, buffer, static_cast<std::size_t>(p - buffer));
  }
  if (gTerminal.echoFd >= 0) {
    // A line cut short is ended; the cursor's shape of its mode is given back in any case.
    char buffer[16];
    char* p = buffer;
    if (gTerminal.echoMidLine) p = appendText(p, "\r\n");
    p = appendText(p, defaultShape);
    writeAllRaw(gTerminal.echoFd, buffer, static_cast<std::size_t>(p - buffer));
  }
  // Keys typed but never read (Ctrl-C during the listing, say) are dropped with the raw mode,
  // rather than left for the shell to take as raw control bytes.
  if (gTerminal.settingsFd >= 0) {
    ::tcsetattr(gTerminal.settingsFd, TCSAFLUSH, &gTerminal.savedSettings);
  }
}

// Takes the terminal again after the process was stopped and continued.
void takeTerminalAgain() {
  if (gTerminal.settingsFd >= 0) {
    ::tcsetattr(gTerminal.settingsFd, TCSADRAIN, &gTerminal.rawSettings);
  }
  gTerminal.given = 0;
  gTerminal.resumed = 1;
  wakeKeyWait();
}

void onTerminatingSignal(int signalNumber) {
  // SA_RESETHAND has put back the default action; the signal, blocked while this runs,
  // ends the process as soon as the handler returns.
  giveTerminalBack();
  ::raise(signalNumber);
}

void onStopSignal(int signalNumber) {
  const int saved = errno;
  giveTerminalBack();
  ::signal(SIGTSTP, SIG_DFL);
  // Unblocked, the stop happens inside raise(); raise() returns when the process is
  // continued (SIGCONT has then taken the terminal again) or at once when the kernel
  // discards the stop, as it does in an orphaned process group (a tmux window's command, a
  // script without job control). The terminal is then taken back at once.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);
  struct sigaction again {};
  again.sa_handler = onStopSignal;
  sigemptyset(&again.sa_mask);
  ::sigaction(SIGTSTP, &again, nullptr);
  if (gTerminal.given) takeTerminalAgain();
  (void)signalNumber;
  errno = saved;
}

void onWindowChange(int) {
  const int saved = errno;
  gTerminal.windowChanged = 1;
  wakeKeyWait();
  errno = saved;
}

void onContinueSignal(int) {
  const int saved = errno;
  struct sigaction stop {};
  stop.sa_handler = onStopSignal;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, nullptr);
  takeTerminalAgain();
  errno = saved;
}

void ignoreWriteSignals() {
  // A write that meets a closed pipe or the file-size limit fails with EPIPE or EFBIG and is
  // reported like any other failed write, instead of ending the process unannounced.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

void installSignalHandlers() {
  struct sigaction ending {};
  ending.sa_handler = onTerminatingSignal;
  ending.sa_flags = SA_RESETHAND;
  sigemptyset(&ending.sa_mask);
  // Every signal whose default ends the process and that can come from outside it; one left
  // ignored by whoever started the program stays ignored.
  for (int s : {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                SIGXCPU, SIGPOLL}) {
    struct sigaction current {};
    if (::sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &ending, nullptr);
  }
  struct sigaction stop {};
  stop.sa_handler = onStopSignal;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, nullptr);
  struct sigaction resume {};
  resume.sa_handler = onContinueSignal;
  sigemptyset(&resume.sa_mask);
  ::sigaction(SIGCONT, &resume, nullptr);
  struct sigaction window {};
  window.sa_handler = onWindowChange;
  sigemptyset(&window.sa_mask);
  ::sigaction(SIGWINCH, &window, nullptr);
}

// The pipe by which the handlers end a wait for a key, above the standard descriptors,
// both ends non-blocking.
void openWakePipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  for (int i = 0; i < 2; ++i) {
    if (ends[i] <= STDERR_FILENO) {
      const int moved = ::fcntl(ends[i], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
      ::close(ends[i]);
      ends[i] = moved;
    }
  }
  gTerminal.wakeFd[0] = ends[0];
  gTerminal.wakeFd[1] = ends[1];
}

[[noreturn]] void failStandardOutput(int error) {
  giveTerminalBack();
  char message[160];
  const int n = std::snprintf(message, sizeof message, "kivron: cannot write standard output: %s\n",
                              std::strerror(error));
  if (n > 0) writeAllRaw(STDERR_FILENO, message, static_cast<std::size_t>(n));
  ::_exit(1);
}

// Writes everything to a terminal or standard output; EAGAIN (a descriptor left non-blocking
// by someone else) waits until the descriptor takes more.
void writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd w{fd, POLLOUT, 0};
        ::poll(&w, 1, -1);
        continue;
      }
      failStandardOutput(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// The page renderer with the terminal as its sink, noting for the signal handlers where the
// cursor is to stand at the hand-back, drawing the whole page again after a continue, and
// taking a new size of the terminal at the end of an update while no line is edited (a
// line editor gets it as a key, at its wait).
class TerminalMirror final : public PageMirror {
 public:
  TerminalMirror(ByteSink& out, const TextPage& page, PageRenderer::Options options,
                 std::function<bool()> takeNewSize)
      : page_(page), renderer_(out, page, options), takeNewSize_(std::move(takeNewSize)) {}

  void start() { renderer_.start(); }
  void cellChanged(int row, int column, std::uint8_t code) override {
    renderer_.cellChanged(row, column, code);
  }
  void rowsScrolled(int firstRow, int lastRow) override {
    renderer_.rowsScrolled(firstRow, lastRow);
  }
  void rowsCleared(int firstRow, int lastRow) override { renderer_.rowsCleared(firstRow, lastRow); }
  void beep() override { renderer_.beep(); }
  void pageResized() override { renderer_.pageResized(); }
  void flush(int row, int column, CursorShape shape) override {
    if (gTerminal.resumed) {
      gTerminal.resumed = 0;
      gTerminal.windowChanged = 1;  // the size may have changed while the process was stopped
      renderer_.redrawOnNextFlush();
    }
    if (gTerminal.windowChanged && !page_.lineEditing() && takeNewSize_()) {
      row = page_.cursorRow();
      column = page_.cursorColumn();
    }
    renderer_.flush(row, column, shape);
    noteHandBack();
  }
  void writeThrough(int row, int column, std::string_view text, int endRow, int endColumn) {
    renderer_.writeThrough(row, column, text, endRow, endColumn);
    noteHandBack();
  }

 private:
  void noteHandBack() {
    gTerminal.rows = page_.rows();
    gTerminal.handBackRow = renderer_.handBackRow();
    gTerminal.labelRowShown = page_.labelRowShown() ? 1 : 0;
  }

  const TextPage& page_;
  PageRenderer renderer_;
  std::function<bool()> takeNewSize_;
};

// Standard output is gathered and sent in large writes: before the program waits for input,
// before a report, at the end, and whenever the buffer is full. Redirected text goes out in
// UTF-8 under a UTF-8 locale, whose characters a file's reader expects; the terminal's bytes
// are already encoded by its renderer and go out as they are.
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

void flushStandardOutput() {
  gOutput.flush();
  gTerminalOutput.flush();
}

// From a signal handler, before the hand-back: what the terminal was still to get.
void flushGatheredOutput() {
  const std::string_view pending = gTerminalOutput.takeGathered();
  writeAllRaw(STDOUT_FILENO, pending.data(), pending.size());
}

void gatherStandardOutput(std::string_view bytes) {
  gTerminalOutput.write(bytes);
}

// --- keys ---------------------------------------------------------------------------------

// Standard input as a byte source, read in large pieces. A wait for a key also ends when a
// signal handler wakes it: after a continue the page is drawn again, after a change of the
// terminal's size the page takes it and the wait gives ByteRead::Kind::Resized.
class DescriptorSource final : public ByteSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}

  /// The page to show again when the process is continued after a stop while it waits, and
  /// what takes a new size of the terminal (true when the page changed).
  void redrawOnResume(TextPage* page, std::function<bool()> takeNewSize) {
    redrawPage_ = page;
    takeNewSize_ = std::move(takeNewSize);
  }

  ByteRead next(std::optional<std::chrono::milliseconds> timeout) override {
    if (start_ == end_) {
      flushStandardOutput();  // a prompt or a redraw is never held back while the program waits
      const Wait wait = resized_ ? Wait::Resized
                                 : waitReadable(timeout ? static_cast<int>(timeout->count()) : -1);
      if (wait == Wait::Resized) {
        resized_ = false;
        return ByteRead{ByteRead::Kind::Resized};
      }
      if (wait == Wait::Timeout) return ByteRead{ByteRead::Kind::Timeout};
      if (!fill()) return ByteRead{ByteRead::Kind::End};
    }
    return ByteRead{ByteRead::Kind::Byte, buffer_[start_++]};
  }

  /// A file or pipe at its end polls as readable, yet holds no key: that is found out by
  /// reading. A new size taken meanwhile waits to be given by next().
  bool readyNow() override {
    if (start_ != end_ || resized_) return true;
    const Wait wait = waitReadable(0);
    if (wait == Wait::Resized) resized_ = true;
    return resized_ || (wait == Wait::Ready && fill());
  }

  void discard() override {
    start_ = end_ = 0;
    if (::isatty(fd_)) ::tcflush(fd_, TCIFLUSH);
  }

 private:
  enum class Wait : std::uint8_t { Ready, Timeout, Resized };

  Wait waitReadable(int timeoutMs) {
    pollfd r[2] = {{fd_, POLLIN, 0}, {gTerminal.wakeFd[0], POLLIN, 0}};
    for (;;) {
      if (interrupted()) return Wait::Resized;
      const int n = ::poll(r, r[1].fd >= 0 ? 2 : 1, timeoutMs);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0 && (r[1].revents & POLLIN)) {
        char drained[64];
        while (::read(r[1].fd, drained, sizeof drained) > 0) {
        }
        if (!(r[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      }
      if (n == 0) return Wait::Timeout;
      return Wait::Ready;  // readable, or an error that the read reports as the end
    }
  }

  // What the signal handlers left to do: the page drawn again after a continue (the mirror
  // redraws it on its next flush), a new size taken.
  bool interrupted() {
    if (gTerminal.resumed && redrawPage_) {
      gTerminal.windowChanged = 1;
      redrawPage_->flush();
      flushStandardOutput();
    }
    if (gTerminal.windowChanged && takeNewSize_ && takeNewSize_()) {
      flushStandardOutput();
      return true;
    }
    return false;
  }

  bool fill() {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
      if (n > 0) {
        start_ = 0;
        end_ = static_cast<std::size_t>(n);
        return true;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd r{fd_, POLLIN, 0};
        ::poll(&r, 1, -1);
        continue;
      }
      return false;  // the end of the input, or an error reading it
    }
  }

  int fd_;
  TextPage* redrawPage_ = nullptr;
  std::function<bool()> takeNewSize_;
  bool resized_ = false;
  std::uint8_t buffer_[settings::kInputBufferBytes];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

// --- the descriptors as byte sinks -------------------------------------------------------

// The terminal on standard output: a write that fails ends the process as any failed write
// to standard output does.
class TerminalSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { gatherStandardOutput(bytes); }
};

// The controlling terminal beside redirected output: the echo is a courtesy, and a terminal
// that takes no more is not a failure of the run.
class EchoSink final : public ByteSink {
 public:
  explicit EchoSink(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override {
    writeAllRaw(fd_, bytes.data(), bytes.size());
    noteEchoRow(bytes);
  }

 private:
  // For the hand-back: whether the echo's row holds characters of a line not yet ended, so
  // that a line cut short by a signal is ended there. The renderer's control sequences
  // (moves, erases, cursor shapes; each update written whole) put no character on the row,
  // so an echo that has only set its cursor's shape leaves the shell's row where it is.
  static void noteEchoRow(std::string_view bytes) {
    enum { kText, kEscape, kControlSequence } state = kText;
    for (const char byte : bytes) {
      const auto c = static_cast<unsigned char>(byte);
      switch (state) {
        case kText:
          if (c == 0x1b) {
            state = kEscape;
          } else if (c == '\n') {
            gTerminal.echoMidLine = 0;
          } else if (c >= 0x20 && c != 0x7f) {
            gTerminal.echoMidLine = 1;
          }
          break;
        case kEscape:
          state = c == '[' ? kControlSequence : kText;
          break;
        case kControlSequence:
          if (c >= 0x40 && c <= 0x7e) state = kText;  // the final byte
          break;
      }
    }
  }

  int fd_;
};

// --- the console --------------------------------------------------------------------------

class RealConsole final : public Console {
 public:
  RealConsole() {
    const bool inputTerminal = ::isatty(STDIN_FILENO) == 1;
    const bool outputTerminal = ::isatty(STDOUT_FILENO) == 1;

    const TerminalSize size = outputTerminal ? terminalSize() : TerminalSize{};

    // The controlling terminal shows the answer line while standard output is redirected.
    int echoFd = -1;
    if (!outputTerminal) {
      echoFd = inputTerminal
                   ? STDIN_FILENO
                   : ::open(settings::kControllingTerminalPath, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    GlyphEncoder encoder;
    if (inputTerminal || outputTerminal || echoFd >= 0) {
      encoder.utf8 = localeIsUtf8();
      if (!encoder.utf8) {
        codeset_ = localeCodesetTable();
        encoder.codeset = &codeset_;
      }
    }
    const char* term = outputTerminal ? std::getenv("TERM") : nullptr;  // only drawn on there
    const bool linuxConsole = term && std::strncmp(term, "linux", 5) == 0;
    gTerminal.linuxConsole = linuxConsole;

    if (inputTerminal && ::tcgetattr(STDIN_FILENO, &gTerminal.savedSettings) == 0) {
      termios raw = gTerminal.savedSettings;
      raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                            ICRNL | IXON | INPCK);
      // The output settings belong to whoever writes to the terminal: the program only
      // while standard output is the terminal; a `| tee` or `| head` writes there too.
      if (outputTerminal) raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
      raw.c_cflag |= CS8;
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      gTerminal.rawSettings = raw;
      gTerminal.settingsFd = STDIN_FILENO;
    } else if (!inputTerminal && outputTerminal && ::tcgetpgrp(STDOUT_FILENO) == ::getpgrp() &&
               ::tcgetattr(STDOUT_FILENO, &gTerminal.savedSettings) == 0) {
      // Keys typed while the answers come from elsewhere would be echoed into the page; the
      // hand-back (TCSAFLUSH) drops them, so the shell does not get them either. Only in the
      // foreground: a run in the background (`kivron < answers &`) would be stopped by
      // SIGTTOU for changing settings that are the shell's meanwhile.
      termios quiet = gTerminal.savedSettings;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
      gTerminal.rawSettings = quiet;
      gTerminal.settingsFd = STDOUT_FILENO;
    }
    ignoreWriteSignals();
    // With no terminal anywhere there is nothing to give back, and a signal ends or stops the
    // process as it would any other.
    if (inputTerminal || outputTerminal || echoFd >= 0) installSignalHandlers();
    if (inputTerminal || outputTerminal) openWakePipe();
    if (gTerminal.settingsFd >= 0) {
      ::tcsetattr(gTerminal.settingsFd, TCSADRAIN, &gTerminal.rawSettings);
    }

    if (outputTerminal) {
      page_ = std::make_unique<TextPage>(size.columns, size.rows);
      gTerminal.screenFd = STDOUT_FILENO;
      gTerminal.rows = page_->rows();
      gTerminal.handBackRow = 1;
      const bool editing = term && terminalHasEditingSequences(term);
      mirror_ = std::make_unique<TerminalMirror>(
          terminal_, *page_, PageRenderer::Options{encoder, linuxConsole, editing},
          [this] { return takeNewSize(); });
      page_->setMirror(mirror_.get());
      mirror_->start();
      auto screen = std::make_unique<PageScreen>(*page_);
      pageScreen_ = screen.get();
      screen_ = std::move(screen);
    } else {
      screen_ = std::make_unique<PlainScreen>(gOutput);
      if (echoFd >= 0) {
        gTerminal.echoFd = echoFd;
        echoSink_ = std::make_unique<EchoSink>(echoFd);
        echo_ =
            std::make_unique<EchoRenderer>(*echoSink_, encoder, ttyColumns(echoFd), linuxConsole);
      }
    }

    // Answers from a file or pipe wait on the page too: a resize or a continue meanwhile is
    // shown as with typed answers.
    if (page_) input_.redrawOnResume(page_.get(), [this] { return takeNewSize(); });
    if (inputTerminal) {
      KeyDecoder::Settings decoding;
      decoding.utf8 = encoder.utf8;
      decoding.codeset = encoder.codeset;
      decoding.eraseCharacter = gTerminal.savedSettings.c_cc[VERASE];
      keys_ = std::make_unique<KeyReader<KeyDecoder>>(input_, KeyDecoder(decoding));
    } else {
      keys_ = std::make_unique<KeyReader<RedirectedInputDecoder>>(
          input_, RedirectedInputDecoder(&localeIsUtf8));
    }
    interactive_ = inputTerminal && outputTerminal;
  }

  ~RealConsole() override { restore(); }

  bool interactive() const override { return interactive_; }
  ScreenChannel& screen() override { return *screen_; }
  KeySource& keys() override { return *keys_; }
  LineEcho* echo() override { return echo_.get(); }

  void writeDirect(std::string_view text) override {
    if (!pageScreen_) {
      flushStandardOutput();
      writeAll(STDOUT_FILENO, withPlainLineEnds(text));
      return;
    }
    // The page follows the text as a teletype would; the terminal gets the report's own
    // characters and CR LF line ends rather than an update of the page.
    const int row = page_->cursorRow();
    const int column = page_->cursorColumn();
    page_->setMirror(nullptr);
    writeTeletype(*pageScreen_, text);
    page_->setMirror(mirror_.get());
    mirror_->writeThrough(row, column, text, pageScreen_->cursorRow(), pageScreen_->cursorColumn());
  }

  void discardTypedKeys() override { keys_->discard(); }

  void pauseBeforeKeyWait() override {
    flushStandardOutput();  // the report is seen during the pause
    timespec pause{0, std::chrono::nanoseconds(settings::kPauseBeforeKeyWait).count()};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
  }

  void waitAnyKey() override {
    if (!page_) return;  // no terminal to wait at
    // A visible cursor, so that the wait does not look like a hung program.
    page_->setCursorShape(CursorShape::Underline);
    page_->flush();
    try {
      // A new size is taken and shown while the wait goes on.
      while (keys_->waitKey().kind == KeyKind::Resize) page_->flush();
    } catch (const FatalError&) {
      // The terminal went away during the key wait: the run is over all the same.
    }
    page_->setCursorShape(CursorShape::Hidden);
  }

  void flushOutput() override { flushStandardOutput(); }

  void restore() override {
    // A size that came with the last key: the page is shown for it, so that the shell's row
    // is found on the terminal as it now is.
    if (page_ && !gTerminal.given && gTerminal.windowChanged && takeNewSize()) page_->flush();
    flushStandardOutput();
    giveTerminalBack();
  }

 private:
  struct TerminalSize {
    int columns = settings::kDefaultColumns;
    int rows = settings::kDefaultRows;
  };

  static TerminalSize terminalSize() {
    TerminalSize size;
    winsize window{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 &&
        window.ws_row > 0) {
      size.columns = std::min<int>(window.ws_col, settings::kMaxTerminalColumns);
      size.rows = std::clamp<int>(window.ws_row, 2, settings::kMaxTerminalRows);
    }
    return size;
  }

  // After SIGWINCH: the page and the screen take the terminal's size; true when it changed,
  // the page then being drawn whole at its next flush.
  bool takeNewSize() {
    gTerminal.windowChanged = 0;
    if (!page_) return false;
    const TerminalSize size = terminalSize();
    if (size.columns == page_->columns() && size.rows == page_->rows()) return false;
    page_->resize(size.columns, size.rows);
    pageScreen_->followPage();
    return true;
  }

  static int ttyColumns(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return settings::kDefaultColumns;
  }

  bool interactive_ = false;
  CodesetTable codeset_;  // the locale's codeset, for a terminal not in UTF-8
  TerminalSink terminal_;
  std::unique_ptr<EchoSink> echoSink_;
  std::unique_ptr<TextPage> page_;
  std::unique_ptr<TerminalMirror> mirror_;
  std::unique_ptr<ScreenChannel> screen_;
  PageScreen* pageScreen_ = nullptr;  // the screen, when it is the terminal's page
  std::unique_ptr<LineEcho> echo_;
  DescriptorSource input_{STDIN_FILENO};
  std::unique_ptr<KeySource> keys_;
};

}  // namespace

void reserveStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // Taken in order from 0, so the open lands on `fd` itself. Standard input is held open
    // for writing only, standard output and error for reading only: a read of the closed
    // input and a write to a closed output still fail with EBADF, as they did.
    const int placeholder =
        ::open(settings::kPlaceholderPath, fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (placeholder >= 0 && placeholder != fd) {
      ::dup2(placeholder, fd);
      ::close(placeholder);
    }
  }
}

std::unique_ptr<Console> openTerminalConsole() {
  return std::make_unique<RealConsole>();
}

void writeStandardOutput(std::string_view bytes) {
  writeAll(STDOUT_FILENO, bytes);
}

const char* const* processEnvironment() {
  return environ;
}

}  // namespace kivron
