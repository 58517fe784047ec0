// The terminal and the process, at the edge of the program.
//
// Control sequences sent to a terminal (xterm, tmux, screen and the Linux console all take
// them):
//   ESC [ row ; col H     cursor position (CUP)
//   ESC [ 2 J             erase the whole screen
//   ESC [ 2 K             erase one row (with the cursor on it)
//   ESC [ top ; bottom r  scroll region (DECSTBM): the text window, so that a line feed at
//                         its last row scrolls it and leaves the label row alone
//   ESC [ r               full-screen scroll region, at the end
//   LF                    at the window's last row: scrolls the window up by one row
//   ESC [ ? 25 l / h      hide / show the cursor
//   ESC [ 3 SP q          blinking underline cursor (overwrite mode)
//   ESC [ 1 SP q          blinking block cursor (insert mode)
//   ESC [ 0 SP q          the terminal's default cursor shape, at the end
//   ESC [ ? 2 c, ? 6 c,   the same three shapes on the Linux console, which has no DECSCUSR
//   ESC [ ? 0 c
//   ESC [ 0 m             default attributes, at the end
//   BEL                   the beep
//   ESC [ K               erase to the end of the row (the echo of an answer line on the
//                         controlling terminal while standard output is redirected)
//   ESC [ n C             cursor forward (the same echo)

#include "console/terminal_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/code_page.h"
#include "console/fatal_error.h"
#include "console/key_decoder.h"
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
  int windowRows = 24;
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

// How one PC code goes to the terminal: its Unicode glyph under a UTF-8 locale; otherwise
// the byte itself, except control codes, which would act on the terminal instead of showing.
struct GlyphEncoder {
  bool utf8 = false;
  void append(std::string& out, std::uint8_t code) const {
    if (utf8) {
      char bytes[4];
      const int n = appendUtf8(unicodeForCode(code), bytes);
      out.append(bytes, static_cast<std::size_t>(n));
    } else if (code < 32 || (code >= 127 && code < 160)) {
      out += '?';
    } else {
      out += static_cast<char>(code);
    }
  }
};

// --- the page on the terminal -------------------------------------------------------------

class TerminalMirror final : public PageMirror {
 public:
  TerminalMirror(int fd, GlyphEncoder encoder, const TextPage& page)
      : fd_(fd), encoder_(encoder), page_(page) {}

  /// The first update: the text window as scroll region, the cursor hidden.
  void start() {
    out_ += "\x1b[1;";
    out_ += std::to_string(page_.windowRows());
    out_ += "r\x1b[?25l";
    shown_ = CursorShape::Hidden;
    row_ = column_ = -1;
    send();
  }

  void cellChanged(int row, int column, std::uint8_t code) override {
    moveTo(row, column);
    encoder_.append(out_, code);
    // After the last column the terminal's wrap is pending; where the cursor then stands
    // differs between terminals, so the next move is always explicit.
    column_ = column == page_.columns() ? -1 : column + 1;
  }

  void rowsScrolled(int, int lastRow) override {
    moveTo(lastRow, 1);
    out_ += '\n';
  }

  void rowsCleared(int firstRow, int lastRow) override {
    if (firstRow == 1 && lastRow == page_.rows()) {
      out_ += "\x1b[2J";
      return;
    }
    for (int row = firstRow; row <= lastRow; ++row) {
      moveTo(row, 1);
      out_ += "\x1b[2K";
    }
  }

  void beep() override { out_ += '\a'; }

  /// A report: its characters and line ends sent as they are, from (row, column) where the
  /// page's cursor stood; the page itself has already taken the text. The cursor then stands
  /// at (endRow, endColumn); a column past the edge leaves it unknown.
  void writeThrough(int row, int column, std::string_view text, int endRow, int endColumn) {
    moveTo(row, column);
    for (char c : text) {
      if (c == '\r' || c == '\n') {
        out_ += c;
      } else {
        encoder_.append(out_, static_cast<std::uint8_t>(c));
      }
    }
    row_ = endRow;
    column_ = endColumn > page_.columns() ? -1 : endColumn;
    gTerminal.cursorRow = endRow;
    gTerminal.cursorColumn = std::min(endColumn, page_.columns());
    send();
  }

  void flush(int row, int column, CursorShape shape) override {
    if (gTerminal.resumed) {
      gTerminal.resumed = 0;
      redraw();
    }
    if (shape != CursorShape::Hidden) {
      moveTo(row, column);
      if (shape != lastShape_) {
        out_ += shapeSequence(shape);
        lastShape_ = shape;
      }
    }
    const bool wasShown = shown_ != CursorShape::Hidden;
    const bool show = shape != CursorShape::Hidden;
    // A redraw that moves the cursor about is done with the cursor hidden, so that it is not
    // seen wandering; a plain echo needs no hiding.
    if (wasShown && show && moves_ > 1) {
      out_.insert(0, "\x1b[?25l");
      out_ += "\x1b[?25h";
    } else if (wasShown && !show) {
      out_ += "\x1b[?25l";
    } else if (!wasShown && show) {
      out_ += "\x1b[?25h";
    }
    shown_ = shape;
    // Where the cursor is to stand when the terminal is given back: where the last output
    // left it, not where drawing happened to leave the terminal's own cursor.
    gTerminal.cursorRow = row;
    gTerminal.cursorColumn = column;
    send();
  }

 private:
  std::string shapeSequence(CursorShape shape) const {
    if (gTerminal.linuxConsole) return shape == CursorShape::Block ? "\x1b[?6c" : "\x1b[?2c";
    return shape == CursorShape::Block ? "\x1b[1 q" : "\x1b[3 q";
  }

  // Moves the terminal's cursor with the shortest sequence: a backspace or a relative move
  // along the row it is known to stand on, else an absolute position. Only the absolute
  // jumps count as the cursor wandering about.
  void moveTo(int row, int column) {
    if (row == row_ && column == column_) return;
    if (row == row_ && column_ > 0) {
      const int step = column - column_;
      if (step == -1) {
        out_ += '\b';
      } else {
        out_ += "\x1b[";
        if (step < -1 || step > 1) out_ += std::to_string(step < 0 ? -step : step);
        out_ += step < 0 ? 'D' : 'C';
      }
    } else {
      out_ += "\x1b[";
      out_ += std::to_string(row);
      out_ += ';';
      out_ += std::to_string(column);
      out_ += 'H';
      ++moves_;
    }
    row_ = row;
    column_ = column;
  }

  // After the process was stopped and continued the terminal may show anything: write the
  // whole page again.
  void redraw() {
    out_ += "\x1b[1;";
    out_ += std::to_string(page_.windowRows());
    out_ += "r\x1b[2J";
    row_ = column_ = -1;
    for (int row = 1; row <= page_.rows(); ++row) {
      for (int column = 1; column <= page_.columns(); ++column) {
        const std::uint8_t code = page_.cell(row, column);
        if (code != ' ') cellChanged(row, column, code);
      }
    }
    shown_ = CursorShape::Underline;  // force the visibility to be sent again
    lastShape_ = CursorShape::Hidden;
  }

  void send() {
    if (!out_.empty()) writeAll(fd_, out_);
    out_.clear();
    moves_ = 0;
  }

  int fd_;
  GlyphEncoder encoder_;
  const TextPage& page_;
  std::string out_;
  int row_ = -1;  // where the terminal's cursor stands; -1: not known
  int column_ = -1;
  int moves_ = 0;
  CursorShape shown_ = CursorShape::Hidden;
  CursorShape lastShape_ = CursorShape::Hidden;
};

// Redirected standard output is gathered and sent in large writes: before the program waits
// for input, before a report, at the end, and whenever the buffer is full.
struct GatheredOutput {
  char bytes[settings::kOutputBufferBytes];
  std::size_t length = 0;
};
GatheredOutput gOutput;

void flushStandardOutput() {
  if (gOutput.length == 0) return;
  const std::size_t length = gOutput.length;
  gOutput.length = 0;
  writeAll(STDOUT_FILENO, std::string_view(gOutput.bytes, length));
}

void gatherStandardOutput(std::string_view bytes) {
  if (bytes.size() > sizeof gOutput.bytes - gOutput.length) {
    flushStandardOutput();
    if (bytes.size() > sizeof gOutput.bytes) {
      writeAll(STDOUT_FILENO, bytes);
      return;
    }
  }
  std::memcpy(gOutput.bytes + gOutput.length, bytes.data(), bytes.size());
  gOutput.length += bytes.size();
}

// --- keys ---------------------------------------------------------------------------------

class InputBytes {
 public:
  explicit InputBytes(int fd) : fd_(fd) {}

  /// The page to show again when the process is continued after a stop while it waits.
  void redrawOnResume(TextPage* page) { redrawPage_ = page; }

  /// Waits at most `timeoutMs` (-1: for ever) for a byte. False at the end of the input or on
  /// a timeout; `ended` tells which.
  bool next(std::uint8_t& byte, int timeoutMs, bool& ended) {
    ended = false;
    if (start_ == end_) {
      if (timeoutMs >= 0 && !waitReadable(timeoutMs)) return false;
      if (!fill()) {
        ended = true;
        return false;
      }
    }
    byte = buffer_[start_++];
    return true;
  }

  bool buffered() const { return start_ != end_; }

  /// Whether a byte can be had without waiting. A file or pipe at its end polls as readable,
  /// yet holds no key: that is found out by reading.
  bool readableNow() { return buffered() || (waitReadable(0) && fill()); }

  void discard() {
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

[[noreturn]] void inputPastEnd() {
  raiseFatalError(ErrorNumber::InputPastEndOfFile, FailingPoint::AnswerInput);
}

// Keys typed at the terminal: escape sequences and UTF-8 decoded by meaning.
class TerminalKeys final : public KeySource {
 public:
  TerminalKeys(int fd, KeyDecoder decoder, TextPage* page) : input_(fd), decoder_(decoder) {
    input_.redrawOnResume(page);
  }

  Key waitKey() override {
    for (;;) {
      std::uint8_t byte = 0;
      bool ended = false;
      // A lone ESC is the Esc key only when nothing follows it for a while: terminals send a
      // sequence in one write, but a slow link can split it.
      const int timeout =
          decoder_.pending() ? static_cast<int>(settings::kLoneEscapeWait.count()) : -1;
      if (input_.next(byte, timeout, ended)) {
        if (auto key = decoder_.feed(byte)) return *key;
        continue;
      }
      if (ended) inputPastEnd();
      if (auto key = decoder_.expire()) return *key;
    }
  }

  bool keyWaiting() override { return input_.readableNow(); }

  void discard() {
    input_.discard();
    decoder_.expire();
  }

 private:
  InputBytes input_;
  KeyDecoder decoder_;
};

// Redirected input: each byte is one key, with the line ends of Unix text.
class RedirectedKeys final : public KeySource {
 public:
  explicit RedirectedKeys(int fd) : input_(fd) {}

  Key waitKey() override {
    for (;;) {
      std::uint8_t byte = 0;
      bool ended = false;
      if (!input_.next(byte, -1, ended)) inputPastEnd();
      if (auto key = decoder_.feed(byte)) return *key;
    }
  }

  bool keyWaiting() override { return input_.readableNow(); }

  void discard() { input_.discard(); }

 private:
  InputBytes input_;
  RedirectedInputDecoder decoder_;
};

// --- the answer line on the controlling terminal, while standard output is redirected -----

class TerminalEcho final : public LineEcho {
 public:
  TerminalEcho(int fd, GlyphEncoder encoder, int columns)
      : fd_(fd), encoder_(encoder), room_(std::max(columns, 2) - 1) {}

  // One row: the part of the line around the cursor, at most one column short of the row, so
  // the terminal's own wrap never comes into play. Only what changed since the last showing
  // is written again.
  void show(std::string_view line, int cursor) override {
    // The shown part stays put while the cursor is inside it, and jumps by half a row when
    // the cursor leaves it, so that typing on past the edge does not redraw the row each time.
    int start = shownValid_ ? shownStart_ : 0;
    if (cursor < start || cursor - start >= room_) start = std::max(0, cursor - room_ / 2);
    const std::string_view visible = line.substr(
        static_cast<std::size_t>(start),
        static_cast<std::size_t>(std::min<int>(room_, static_cast<int>(line.size()) - start)));
    std::string out;
    std::size_t first = 0;
    const bool redraw = !shownValid_ || start != shownStart_;
    if (!redraw) {
      while (first < visible.size() && first < shown_.size() && visible[first] == shown_[first]) {
        ++first;
      }
    } else {
      out += '\r';
      column_ = 0;
      shown_.clear();
    }
    if (redraw || first < visible.size() || first < shown_.size()) {
      // A change that keeps the length ends at its last changed character; any other runs
      // to the end of the line.
      std::size_t last = visible.size();
      if (!redraw && visible.size() == shown_.size()) {
        while (last > first && visible[last - 1] == shown_[last - 1]) --last;
      }
      moveTo(out, static_cast<int>(first));
      for (std::size_t i = first; i < last; ++i) {
        encoder_.append(out, static_cast<std::uint8_t>(visible[i]));
      }
      column_ = static_cast<int>(last);
      if (redraw || shown_.size() > visible.size()) out += "\x1b[K";
    }
    moveTo(out, cursor - start);
    shown_.assign(visible);
    shownStart_ = start;
    shownValid_ = true;
    if (!out.empty()) writeAllRaw(fd_, out.data(), out.size());
  }

  void finish() override {
    writeAllRaw(fd_, "\r\n", 2);
    shownValid_ = false;
  }

  void beep() override { writeAllRaw(fd_, "\a", 1); }

 private:
  // Along the row the echo stands on, from where the cursor is known to stand.
  void moveTo(std::string& out, int column) {
    const int step = column - column_;
    if (step == 0) return;
    if (column == 0) {
      out += '\r';
    } else if (step == -1) {
      out += '\b';
    } else {
      out += "\x1b[";
      if (step < -1 || step > 1) out += std::to_string(step < 0 ? -step : step);
      out += step < 0 ? 'D' : 'C';
    }
    column_ = column;
  }

  int fd_;
  GlyphEncoder encoder_;
  int room_;
  std::string shown_;  // the codes on the row since the last showing
  int shownStart_ = 0;
  bool shownValid_ = false;
  int column_ = 0;  // where the terminal's cursor stands on the row
};

class StandardOutputSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { gatherStandardOutput(bytes); }
};

// --- the console --------------------------------------------------------------------------

bool utf8Locale() {
  if (!std::setlocale(LC_CTYPE, "")) return false;
  const char* codeset = nl_langinfo(CODESET);
  return codeset && std::strcmp(codeset, "UTF-8") == 0;
}

class RealConsole final : public Console {
 public:
  RealConsole() {
    const bool inputTerminal = ::isatty(STDIN_FILENO) == 1;
    const bool outputTerminal = ::isatty(STDOUT_FILENO) == 1;
    inputRedirected_ = !inputTerminal;
    outputRedirected_ = !outputTerminal;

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
    if (outputRedirected_) {
      echoFd = inputTerminal
                   ? STDIN_FILENO
                   : ::open(settings::kControllingTerminalPath, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    GlyphEncoder encoder;
    if (inputTerminal || outputTerminal || echoFd >= 0) encoder.utf8 = utf8Locale();
    const char* term = std::getenv("TERM");
    gTerminal.linuxConsole = term && std::strncmp(term, "linux", 5) == 0;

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

    page_ = std::make_unique<TextPage>(outputTerminal ? columns : settings::kDefaultColumns,
                                       outputTerminal ? rows : settings::kDefaultRows);
    if (outputTerminal) {
      gTerminal.screenFd = STDOUT_FILENO;
      gTerminal.windowRows = page_->windowRows();
      mirror_ = std::make_unique<TerminalMirror>(STDOUT_FILENO, encoder, *page_);
      page_->setMirror(mirror_.get());
      mirror_->start();
      screen_ = std::make_unique<ScreenChannel>(*page_);
    } else {
      screen_ = std::make_unique<ScreenChannel>(standardOutput_);
      if (echoFd >= 0) {
        echo_ = std::make_unique<TerminalEcho>(echoFd, encoder, ttyColumns(echoFd));
      }
    }

    if (inputTerminal) {
      KeyDecoder::Settings settings;
      settings.utf8 = encoder.utf8;
      settings.eraseCharacter = gTerminal.savedSettings.c_cc[VERASE];
      auto keys = std::make_unique<TerminalKeys>(STDIN_FILENO, KeyDecoder(settings),
                                                 outputTerminal ? page_.get() : nullptr);
      terminalKeys_ = keys.get();
      keys_ = std::move(keys);
    } else {
      auto keys = std::make_unique<RedirectedKeys>(STDIN_FILENO);
      redirectedKeys_ = keys.get();
      keys_ = std::move(keys);
    }
  }

  ~RealConsole() override { restore(); }

  bool inputRedirected() const override { return inputRedirected_; }
  bool outputRedirected() const override { return outputRedirected_; }
  ScreenChannel& screen() override { return *screen_; }
  TextPage& editPage() override { return *page_; }
  KeySource& keys() override { return *keys_; }
  LineEcho* echo() override { return echo_.get(); }

  void writeDirect(std::string_view text) override {
    if (outputRedirected_) {
      flushStandardOutput();
      writeAll(STDOUT_FILENO, withPlainLineEnds(text));
      return;
    }
    // The page follows the text as a teletype would; the terminal gets the report's own
    // characters and CR LF line ends rather than an update of the page.
    const int row = page_->cursorRow();
    const int column = page_->cursorColumn();
    page_->setMirror(nullptr);
    writeTeletype(*screen_, text);
    page_->setMirror(mirror_.get());
    mirror_->writeThrough(row, column, text, screen_->cursorRow(), screen_->cursorColumn());
  }

  void discardTypedKeys() override {
    if (terminalKeys_) terminalKeys_->discard();
    if (redirectedKeys_) redirectedKeys_->discard();
  }

  void pauseBeforeKeyWait() override {
    timespec pause{0, std::chrono::nanoseconds(settings::kPauseBeforeKeyWait).count()};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
  }

  void waitAnyKey() override {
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

  bool inputRedirected_ = false;
  bool outputRedirected_ = false;
  StandardOutputSink standardOutput_;
  std::unique_ptr<TextPage> page_;
  std::unique_ptr<TerminalMirror> mirror_;
  std::unique_ptr<ScreenChannel> screen_;
  std::unique_ptr<LineEcho> echo_;
  std::unique_ptr<KeySource> keys_;
  TerminalKeys* terminalKeys_ = nullptr;
  RedirectedKeys* redirectedKeys_ = nullptr;
};

}  // namespace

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
