#include "console/terminal_echo.h"

#include <sys/ioctl.h>

#include "console/terminal_state.h"
#include "floor/settings.h"

namespace kivron::platform {
namespace {

// The echo is a courtesy: a terminal that takes no more is not a failure of the run.
class EchoSink final : public ByteSink {
 public:
  explicit EchoSink(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override { writeAllRaw(fd_, bytes.data(), bytes.size()); }

 private:
  int fd_;
};

int terminalColumns(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return settings::kDefaultColumns;
}

class TerminalEcho final : public LineEcho {
 public:
  TerminalEcho(int fd, GlyphEncoder encoder, bool linuxConsole)
      : sink_(fd), renderer_(sink_, encoder, terminalColumns(fd), linuxConsole) {
    gTerminal.echoFd = fd;
  }

  void show(std::string_view line, int cursor, CursorShape shape) override {
    renderer_.show(line, cursor, shape);
    noteRow();
  }
  void finish() override {
    renderer_.finish();
    noteRow();
  }
  void beep() override { renderer_.beep(); }

 private:
  void noteRow() { gTerminal.echoMidLine = renderer_.midLine() ? 1 : 0; }

  EchoSink sink_;
  EchoRenderer renderer_;
};

}  // namespace

std::unique_ptr<LineEcho> openTerminalEcho(int fd, GlyphEncoder encoder, bool linuxConsole) {
  return std::make_unique<TerminalEcho>(fd, encoder, linuxConsole);
}

}  // namespace kivron::platform
