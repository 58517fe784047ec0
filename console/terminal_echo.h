// The answer line shown on the controlling terminal while standard output is redirected:
// the echo renderer with that terminal as its sink, telling the hand-back whether a line
// stands unfinished on its row, and following the terminal's width.
#pragma once

#include "console/echo_renderer.h"

namespace kivron::platform {

class TerminalEcho final : public LineEcho {
 public:
  /// The echo on terminal `fd`, drawn with `encoder`, as wide as the terminal is.
  TerminalEcho(int fd, GlyphEncoder encoder, bool linuxConsole);

  void show(std::string_view line, int cursor, CursorShape shape) override;
  void finish() override;
  void beep() override;

  /// Reads the terminal's width again (after SIGWINCH); true when it changed, the line then
  /// being laid out again at its next showing.
  bool takeNewWidth();

 private:
  // The echo is a courtesy: a terminal that takes no more is not a failure of the run.
  class Sink final : public ByteSink {
   public:
    explicit Sink(int fd) : fd_(fd) {}
    void write(std::string_view bytes) override;

   private:
    int fd_;
  };

  void noteRow();

  int fd_;
  int columns_;
  Sink sink_;
  EchoRenderer renderer_;
};

}  // namespace kivron::platform
