// The terminal and the process, at the edge of the program: the only file that touches
// termios, ioctl, signals, poll and the raw reads and writes of the terminal. It owns the
// state the signal handlers need to give the terminal back, the descriptors as byte source
// and sink, and the wiring of the console. What is sent is built by the renderers
// (page_renderer.h, echo_renderer.h); it sends, besides, at the hand-back:
//   ESC [ r               full-screen scroll region
//   ESC [ 0 SP q          the terminal's default cursor shape (ESC [ ? 0 c on the Linux console)
//   ESC [ 0 m             default attributes
//   ESC [ ? 25 h          the cursor shown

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
#include <string>

#include "console/byte_source.h"
#include "console/echo_renderer.h"
#include "console/fatal_error.h"
#include "console/key_decoder.h"
#include "console/key_reader.h"
#include "console/locale_characters.h"
#include "console/page_renderer.h"
#include "console/settings.h"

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
  volatile sig_atomic_t cursorRow = 1;
  volatile sig_atomic_t cursorColumn = 1;
  volatile sig_atomic_t given = 0;    // 1 once the terminal has been given back
  volatile sig_atomic_t resumed = 0;  // set by SIGCONT: redraw the page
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

// Gives the terminal back. Async-signal-safe: called from the handlers as well as from the
// normal way out.
void giveTerminalBack() {
  if (gTerminal.given) return;
  gTerminal.given = 1;
  if (gTerminal.screenFd >= 0) {
    char buffer[96];
    char* p = buffer;
    p = appendText(p, "\x1b[r\x1b[");  // the full scroll region; it homes the cursor
    p = appendNumber(p, static_cast<int>(gTerminal.cursorRow));
    *p++ = ';';
    p = appendNumber(p, static_cast<int>(gTerminal.cursorColumn));
    p = appendText(p, "H\x1b[0m");
    p = appendText(p, gTerminal.linuxConsole ? "\x1b[?0c" : "\x1b[0 q");
    p = appendText(p, "\x1b[?25h");
    writeAllRaw(gTerminal.screenFd, buffer, static_cast<std::size_t>(p - buffer));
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
}

void onTerminatingSignal(int signalNumber) {
  // SA_RESETHAND has put back the default action; the signal, blocked while this runs,
  // ends the process as soon as the handler returns.
  giveTerminalBack();
  ::raise(signalNumber);
}

void onStopSignal(int) {
  const int saved = errno;
  giveTerminalBack();
  ::signal(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);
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

void installSignalHandlers() {
  // A write that meets a closed pipe or the file-size limit fails with EPIPE or EFBIG and is
  // reported like any other failed write, instead of ending the process unannounced.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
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
// cursor is to stand at the hand-back, and drawing the whole page again after a continue.
class TerminalMirror final : public PageMirror {
 public:
  TerminalMirror(ByteSink& out, const TextPage& page, PageRenderer::Options options)
      : renderer_(out, page, options) {}

  void start() { renderer_.start(); }
  void cellChanged(int row, int column, std::uint8_t code) override {
    renderer_.cellChanged(row, column, code);
  }
  void rowsScrolled(int firstRow, int lastRow) override {
    renderer_.rowsScrolled(firstRow, lastRow);
  }
  void rowsCleared(int firstRow, int lastRow) override { renderer_.rowsCleared(firstRow, lastRow); }
  void beep() override { renderer_.beep(); }
  void flush(int row, int column, CursorShape shape) override {
    if (gTerminal.resumed) {
      gTerminal.resumed = 0;
      renderer_.redrawOnNextFlush();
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
    gTerminal.cursorRow = renderer_.handBackRow();
    gTerminal.cursorColumn = renderer_.handBackColumn();
  }

  PageRenderer renderer_;
};

// Redirected standard output is gathered and sent in large writes: before the program waits
// for input, before a report, at the end, and whenever the buffer is full.
struct GatheredOutput {
  char bytes[settings::kOutputBufferBytes];
  std::size_t length = 0;
};
GatheredOutput gOutput;
// The gathered text in UTF-8 under a UTF-8 locale, whose characters a file's reader expects.
PlainTextEncoder gPlainText{&localeIsUtf8};

void flushStandardOutput() {
  if (gOutput.length == 0) return;
  const std::size_t length = gOutput.length;
  gOutput.length = 0;
  writeAll(STDOUT_FILENO, gPlainText.encode(std::string_view(gOutput.bytes, length)));
}

void gatherStandardOutput(std::string_view bytes) {
  if (bytes.size() > sizeof gOutput.bytes - gOutput.length) {
    flushStandardOutput();
    if (bytes.size() > sizeof gOutput.bytes) {
      writeAll(STDOUT_FILENO, gPlainText.encode(bytes));
      return;
    }
  }
  std::memcpy(gOutput.bytes + gOutput.length, bytes.data(), bytes.size());
  gOutput.length += bytes.size();
}

// --- keys ---------------------------------------------------------------------------------

// Standard input as a byte source, read in large pieces; a wait interrupted by SIGCONT draws
// the page again.
class DescriptorSource final : public ByteSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}

  /// The page to show again when the process is continued after a stop while it waits.
  void redrawOnResume(TextPage* page) { redrawPage_ = page; }

  ByteRead next(std::optional<std::chrono::milliseconds> timeout) override {
    if (start_ == end_) {
      if (timeout && !waitReadable(static_cast<int>(timeout->count()))) {
        return ByteRead{ByteRead::Kind::Timeout};
      }
      if (!fill()) return ByteRead{ByteRead::Kind::End};
    }
    return ByteRead{ByteRead::Kind::Byte, buffer_[start_++]};
  }

  /// A file or pipe at its end polls as readable, yet holds no key: that is found out by
  /// reading.
  bool readyNow() override { return start_ != end_ || (waitReadable(0) && fill()); }

  void discard() override {
    start_ = end_ = 0;
    if (::isatty(fd_)) ::tcflush(fd_, TCIFLUSH);
  }

 private:
  bool waitReadable(int timeoutMs) {
    pollfd r{fd_, POLLIN, 0};
    for (;;) {
      const int n = ::poll(&r, 1, timeoutMs);
      if (n < 0 && errno == EINTR) {
        resumeIfContinued();
        continue;
      }
      return n > 0;
    }
  }

  bool fill() {
    flushStandardOutput();  // a prompt is never held back while the program waits
    for (;;) {
      const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
      if (n > 0) {
        start_ = 0;
        end_ = static_cast<std::size_t>(n);
        return true;
      }
      if (n < 0 && errno == EINTR) {
        resumeIfContinued();
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        waitReadable(-1);
        continue;
      }
      return false;  // the end of the input, or an error reading it
    }
  }

  // The mirror redraws the whole page on its next flush once SIGCONT has been seen.
  void resumeIfContinued() {
    if (gTerminal.resumed && redrawPage_) redrawPage_->flush();
  }

  int fd_;
  TextPage* redrawPage_ = nullptr;
  std::uint8_t buffer_[settings::kInputBufferBytes];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

// --- the descriptors as byte sinks -------------------------------------------------------

// The terminal on standard output: a write that fails ends the process as any failed write
// to standard output does.
class TerminalSink final : public ByteSink {
 public:
  explicit TerminalSink(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override { writeAll(fd_, bytes); }

 private:
  int fd_;
};

// The controlling terminal beside redirected output: the echo is a courtesy, and a terminal
// that takes no more is not a failure of the run.
class EchoSink final : public ByteSink {
 public:
  explicit EchoSink(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override { writeAllRaw(fd_, bytes.data(), bytes.size()); }

 private:
  int fd_;
};

class StandardOutputSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { gatherStandardOutput(bytes); }
};

// --- the console --------------------------------------------------------------------------

class RealConsole final : public Console {
 public:
  RealConsole() {
    const bool inputTerminal = ::isatty(STDIN_FILENO) == 1;
    const bool outputTerminal = ::isatty(STDOUT_FILENO) == 1;

    int columns = settings::kDefaultColumns;
    int rows = settings::kDefaultRows;
    winsize size{};
    if (outputTerminal && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
        size.ws_row > 0) {
      columns = std::min<int>(size.ws_col, settings::kMaxTerminalColumns);
      rows = std::clamp<int>(size.ws_row, 2, settings::kMaxTerminalRows);
    }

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
    const char* term = std::getenv("TERM");
    const bool linuxConsole = term && std::strncmp(term, "linux", 5) == 0;
    gTerminal.linuxConsole = linuxConsole;

    if (inputTerminal && ::tcgetattr(STDIN_FILENO, &gTerminal.savedSettings) == 0) {
      termios raw = gTerminal.savedSettings;
      raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                            ICRNL | IXON | INPCK);
      raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
      raw.c_cflag |= CS8;
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      gTerminal.rawSettings = raw;
      gTerminal.settingsFd = STDIN_FILENO;
    }
    installSignalHandlers();
    if (gTerminal.settingsFd >= 0) {
      ::tcsetattr(STDIN_FILENO, TCSADRAIN, &gTerminal.rawSettings);
    }

    if (outputTerminal) {
      page_ = std::make_unique<TextPage>(columns, rows);
      gTerminal.screenFd = STDOUT_FILENO;
      mirror_ = std::make_unique<TerminalMirror>(terminal_, *page_,
                                                 PageRenderer::Options{encoder, linuxConsole});
      page_->setMirror(mirror_.get());
      mirror_->start();
      auto screen = std::make_unique<PageScreen>(*page_);
      pageScreen_ = screen.get();
      screen_ = std::move(screen);
    } else {
      screen_ = std::make_unique<PlainScreen>(standardOutput_);
      if (echoFd >= 0) {
        echoSink_ = std::make_unique<EchoSink>(echoFd);
        echo_ = std::make_unique<EchoRenderer>(*echoSink_, encoder, ttyColumns(echoFd));
      }
    }

    if (inputTerminal) {
      input_.redrawOnResume(page_.get());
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
      keys_->waitKey();
    } catch (const FatalError&) {
      // The terminal went away during the key wait: the run is over all the same.
    }
    page_->setCursorShape(CursorShape::Hidden);
  }

  void flushOutput() override { flushStandardOutput(); }

  void restore() override {
    flushStandardOutput();
    giveTerminalBack();
  }

 private:
  static int ttyColumns(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return settings::kDefaultColumns;
  }

  bool interactive_ = false;
  StandardOutputSink standardOutput_;
  CodesetTable codeset_;  // the locale's codeset, for a terminal not in UTF-8
  TerminalSink terminal_{STDOUT_FILENO};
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
