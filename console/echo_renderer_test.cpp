#include "console/echo_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "floor/output_channel.h"
#include "tests/support/recording_sink.h"

namespace kivron {
namespace {

// The echo of one answer on a terminal `columns` wide, step by step: each step shows the
// line with the cursor at a position and gives the bytes that this sends.
TEST(EchoRenderer, SendsOnlyWhatChangedOnTheRow) {
  struct Step {
    const char* what;
    std::string line;
    int cursor;
    std::string bytes;
  };
  const std::vector<Step> steps = {
      {"the first showing starts at the row's start and erases the rest", "", 0, "\r\x1b[K"},
      {"a typed character is that character", "P", 1, "P"},
      {"and the next", "PA", 2, "A"},
      {"Left is a backspace", "PA", 1, "\b"},
      {"Home is a carriage return", "PA", 0, "\r"},
      {"a character inserted rewrites the rest and comes back", "XPA", 1, "XPA\x1b[2D"},
      {"End moves forward by two", "XPA", 3, "\x1b[2C"},
      {"overwritten in the middle: just that cell", "XQA", 3, "\x1b[2DQ\x1b[C"},
      {"Backspace at the end erases to the row's end", "XQ", 2, "\b\x1b[K"},
      {"Esc empties the row", "", 0, "\r\x1b[K"},
  };
  RecordingSink sink;
  EchoRenderer echo(sink, GlyphEncoder{true}, 80);
  std::size_t seen = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    echo.show(step.line, step.cursor, CursorShape::Hidden);
    EXPECT_EQ(sink.bytes().substr(seen), step.bytes);
    seen = sink.bytes().size();
  }
  echo.beep();
  echo.finish();
  EXPECT_EQ(sink.bytes().substr(seen), "\a\r\n");
}

TEST(EchoRenderer, LongLineJumpsByHalfARowAtTheEdge) {
  // Ten columns: nine for the line, so that the terminal's own wrap never comes.
  RecordingSink sink;
  EchoRenderer echo(sink, GlyphEncoder{false}, 10);
  std::string line;
  for (int i = 0; i < 8; ++i) {
    line += static_cast<char>('a' + i);
    echo.show(line, static_cast<int>(line.size()), CursorShape::Hidden);
  }
  EXPECT_EQ(sink.bytes(), "\ra\x1b[Kbcdefgh");
  std::size_t seen = sink.bytes().size();
  // The ninth would put the cursor past the room: the shown part now starts at position 5
  // (9 - 9 / 2), and the row is written again.
  line += 'i';
  echo.show(line, 9, CursorShape::Hidden);
  EXPECT_EQ(sink.bytes().substr(seen), "\rfghi\x1b[K");
  seen = sink.bytes().size();
  line += 'j';
  echo.show(line, 10, CursorShape::Hidden);
  EXPECT_EQ(sink.bytes().substr(seen), "j") << "inside the shown part again";
}

// The echo shows the mode as the page does: underline while overwriting, block while
// inserting, and gives the terminal its own shape back when the line is done.
TEST(EchoRenderer, ShowsTheCursorShapesOfThePage) {
  struct Case {
    const char* what;
    bool linuxConsole;
    std::string underline, block, own;
  };
  const std::vector<Case> cases = {
      {"DECSCUSR", false, "\x1b[3 q", "\x1b[1 q", "\x1b[0 q"},
      {"the Linux console", true, "\x1b[?2c", "\x1b[?6c", "\x1b[?0c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingSink sink;
    EchoRenderer echo(sink, GlyphEncoder{true}, 80, c.linuxConsole);
    echo.show("", 0, CursorShape::Underline);
    EXPECT_EQ(sink.bytes(), "\r\x1b[K" + c.underline);
    std::size_t seen = sink.bytes().size();
    echo.show("A", 1, CursorShape::Underline);
    EXPECT_EQ(sink.bytes().substr(seen), "A") << "the shape is sent only when it changes";
    seen = sink.bytes().size();
    echo.show("A", 1, CursorShape::Block);
    EXPECT_EQ(sink.bytes().substr(seen), c.block);
    seen = sink.bytes().size();
    echo.show("A", 1, CursorShape::Hidden);
    echo.finish();
    EXPECT_EQ(sink.bytes().substr(seen), c.own + "\r\n");
  }
}

// Whether a line stands unfinished on the row, for the hand-back after a signal: only
// characters put it there; a shape or an erase does not, and finishing the line ends it.
TEST(EchoRenderer, SaysWhenItIsMidLine) {
  RecordingSink sink;
  EchoRenderer echo(sink, GlyphEncoder{true}, 80);
  echo.show("", 0, CursorShape::Underline);
  EXPECT_FALSE(echo.midLine()) << "only the shape and an erase were sent";
  echo.show("N", 1, CursorShape::Underline);
  EXPECT_TRUE(echo.midLine());
  echo.finish();
  EXPECT_FALSE(echo.midLine());
  echo.show("", 0, CursorShape::Block);
  EXPECT_FALSE(echo.midLine()) << "a new line not yet typed";
}

}  // namespace
}  // namespace kivron
