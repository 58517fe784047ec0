// The console over the real descriptors: which of standard input and output is a terminal,
// how the page, the echo and the keys are wired to them, and the console's own calls. The
// platform calls sit in the files named in terminal_console.h; this one makes only isatty,
// ioctl (the window size), open (the controlling terminal) and nanosleep (the pause).

#include "console/terminal_console.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/descriptor_source.h"
#include "console/key_decoder.h"
#include "console/key_reader.h"
#include "console/locale_characters.h"
#include "console/standard_output.h"
#include "console/terminal_echo.h"
#include "console/terminal_mirror.h"
#include "console/terminal_signals.h"
#include "console/terminal_state.h"
#include "floor/fatal_error.h"
#include "floor/settings.h"

namespace kivron {
namespace {

using namespace platform;

// What standard input and output are, found once at start.
struct Streams {
  bool inputTerminal = false;
  bool outputTerminal = false;
  int echoFd = -1;  // the controlling terminal beside redirected output, or -1
  bool linuxConsole = false;
  const char* term = nullptr;  // TERM, read only when the page is drawn on the terminal

  bool anyTerminal() const { return inputTerminal || outputTerminal || echoFd >= 0; }

  static Streams inspect() {
    Streams streams;
    streams.inputTerminal = ::isatty(STDIN_FILENO) == 1;
    streams.outputTerminal = ::isatty(STDOUT_FILENO) == 1;
    // The controlling terminal shows the answer line while standard output is redirected.
    if (!streams.outputTerminal) {
      streams.echoFd = streams.inputTerminal ? STDIN_FILENO
                                             : ::open(settings::kControllingTerminalPath,
                                                      O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    streams.term = streams.outputTerminal ? std::getenv("TERM") : nullptr;
    streams.linuxConsole = streams.term && std::strncmp(streams.term, "linux", 5) == 0;
    return streams;
  }
};

struct TerminalSize {
  int columns = settings::kDefaultColumns;
  int rows = settings::kDefaultRows;
};

TerminalSize terminalSize() {
  TerminalSize size;
  winsize window{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0) {
    size.columns = std::min<int>(window.ws_col, settings::kMaxTerminalColumns);
    size.rows = std::clamp<int>(window.ws_row, 2, settings::kMaxTerminalRows);
  }
  return size;
}

class RealConsole final : public Console {
 public:
  RealConsole() {
    const Streams streams = Streams::inspect();
    const TerminalSize size = streams.outputTerminal ? terminalSize() : TerminalSize{};
    const GlyphEncoder encoder = chooseEncoder(streams);
    gTerminal.linuxConsole = streams.linuxConsole;
    takeTerminal(streams);
    if (streams.outputTerminal) {
      openPage(size, encoder, streams);
    } else {
      screen_ = std::make_unique<PlainScreen>(plainStandardOutput());
      if (streams.echoFd >= 0) openEcho(streams.echoFd, encoder, streams.linuxConsole);
    }
    openKeys(encoder, streams.inputTerminal);
    interactive_ = streams.inputTerminal && streams.outputTerminal;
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

  void flushOutput() override {
    if (mirror_ && !gTerminal.given) mirror_->sendHeld();
    flushStandardOutput();
  }

  void restore() override {
    // A size that came with the last key: the page is shown for it, so that the shell's row
    // is found on the terminal as it now is.
    if (page_ && !gTerminal.given) {
      if (gTerminal.windowChanged && takeNewSize()) page_->flush();
      mirror_->sendHeld();
    }
    flushStandardOutput();
    giveTerminalBack();
  }

 private:
  // The locale's characters, for whichever terminal is drawn on.
  GlyphEncoder chooseEncoder(const Streams& streams) {
    GlyphEncoder encoder;
    if (streams.anyTerminal()) {
      encoder.utf8 = localeIsUtf8();
      if (!encoder.utf8) {
        codeset_ = localeCodesetTable();
        encoder.codeset = &codeset_;
      }
    }
    return encoder;
  }

  // Raw mode and the handlers that give it back. With no terminal anywhere there is nothing
  // to give back, and a signal ends or stops the process as it would any other.
  static void takeTerminal(const Streams& streams) {
    noteTerminalSettings(streams.inputTerminal, streams.outputTerminal);
    ignoreWriteSignals();
    if (streams.anyTerminal()) installSignalHandlers();
    if (streams.inputTerminal || streams.outputTerminal) openWakePipe();
    applyTerminalSettings();
  }

  // The page on the terminal on standard output, drawn from the start. Answers from a file
  // or pipe wait on the page too: a resize or a continue meanwhile is shown as with typed
  // answers.
  void openPage(TerminalSize size, GlyphEncoder encoder, const Streams& streams) {
    page_ = std::make_unique<TextPage>(size.columns, size.rows);
    gTerminal.screenFd = STDOUT_FILENO;
    gTerminal.rows = page_->rows();
    gTerminal.handBackRow = 1;
    const bool editing = streams.term && terminalHasEditingSequences(streams.term);
    mirror_ = std::make_unique<TerminalMirror>(
        terminal_, *page_, PageRenderer::Options{encoder, streams.linuxConsole, editing},
        [this] { return takeNewSize(); });
    page_->setMirror(mirror_.get());
    mirror_->start();
    auto screen = std::make_unique<PageScreen>(*page_);
    pageScreen_ = screen.get();
    screen_ = std::move(screen);
    input_.redrawOnResume(page_.get(), [this] { return takeNewSize(); });
  }

  // The echo beside redirected output; a new width of its terminal comes to the line editor
  // as a key, as a new size of the page does, and the line is laid out again for it.
  void openEcho(int fd, GlyphEncoder encoder, bool linuxConsole) {
    auto echo = std::make_unique<TerminalEcho>(fd, encoder, linuxConsole);
    TerminalEcho* terminalEcho = echo.get();
    echo_ = std::move(echo);
    input_.redrawOnResume(nullptr, [terminalEcho] { return terminalEcho->takeNewWidth(); });
  }

  void openKeys(GlyphEncoder encoder, bool inputTerminal) {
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
  }

  // After SIGWINCH: the page and the screen take the terminal's size; true when it changed,
  // the page then being drawn whole at its next flush.
  bool takeNewSize() {
    gTerminal.windowChanged = 0;
    if (!page_) return false;
    const TerminalSize size = terminalSize();
    if (size.columns == page_->columns() && size.rows == page_->rows()) return false;
    pageScreen_->takeSize(size.columns, size.rows);
    return true;
  }

  bool interactive_ = false;
  CodesetTable codeset_;  // the locale's codeset, for a terminal not in UTF-8
  TerminalSink terminal_;
  std::unique_ptr<TextPage> page_;
  std::unique_ptr<TerminalMirror> mirror_;
  std::unique_ptr<ScreenChannel> screen_;
  PageScreen* pageScreen_ = nullptr;  // the screen, when it is the terminal's page
  std::unique_ptr<LineEcho> echo_;
  DescriptorSource input_{STDIN_FILENO};
  std::unique_ptr<KeySource> keys_;
};

}  // namespace

std::unique_ptr<Console> openTerminalConsole() {
  return std::make_unique<RealConsole>();
}

}  // namespace kivron
