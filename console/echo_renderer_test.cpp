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
  EXPECT_EQ(sink.bytes().substr(seen), "\a\n") << "at the row's start a line feed alone";
}

// A line longer than a row goes on at the start of the next, as on the page; a row holds one
// column fewer than the terminal, so that the cursor never waits past the edge. Moves between
// the rows are relative, and what a shorter line leaves on rows below is erased with them.
TEST(EchoRenderer, ALongLineGoesOnOverTheRowsBelow) {
  struct Step {
    const char* what;
    std::string line;
    int cursor;
    std::string bytes;
  };
  const std::vector<Step> steps = {
      {"eight characters on a row of nine", "abcdefgh", 8, "\r\x1b[Kabcdefgh"},
      {"the ninth fills the row: the cursor goes to the next", "abcdefghi", 9, "i\r\n"},
      {"and the tenth stands there", "abcdefghij", 10, "j"},
      {"Home goes up a row", "abcdefghij", 0, "\x1b[A\r"},
      {"End comes down again", "abcdefghij", 10, "\n\x1b[C"},
      {"overwritten on the first row: up, that cell, and down", "abcXefghij", 10,
       "\x1b[A\x1b[2CX\r\n\x1b[C"},
      {"shortened to one row: the row below is erased with the rest", "abc", 3,
       "\x1b[A\x1b[2C\x1b[J"},
  };
  RecordingSink sink;
  EchoRenderer echo(sink, GlyphEncoder{false}, 10);
  std::size_t seen = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    echo.show(step.line, step.cursor, CursorShape::Hidden);
    EXPECT_EQ(sink.bytes().substr(seen), step.bytes);
    seen = sink.bytes().size();
  }
  // Enter with the cursor on the first of two rows: below the line's last row, one CR.
  echo.show("abcdefghijk", 2, CursorShape::Hidden);
  seen = sink.bytes().size();
  echo.finish();
  EXPECT_EQ(sink.bytes().substr(seen), "\r\n\n");
}

// Where the terminal's output processing turns LF into CR LF, a line feed alone goes down to
// the next row's start: no CR CR LF reaches the terminal.
TEST(EchoRenderer, ALineFeedAloneWhereTheTerminalAddsTheCarriageReturn) {
  RecordingSink sink;
  EchoRenderer echo(sink, GlyphEncoder{false}, 10, false, true);
  echo.show("abcdefghijk", 3, CursorShape::Hidden);
  EXPECT_EQ(sink.bytes(), "\r\x1b[Kabcdefghi\njk\x1b[A\x1b[C") << sink.bytes();
  const std::size_t seen = sink.bytes().size();
  echo.finish();
  EXPECT_EQ(sink.bytes().substr(seen), "\n\n");
}

// A new width lays the line out again from the start of its first row, all of it, and the
// rows the old layout took below are erased.
TEST(EchoRenderer, ANewWidthLaysTheLineOutAgain) {
  RecordingSink sink;
  EchoRenderer echo(sink, GlyphEncoder{false}, 10);
  echo.show("abcdefghijk", 11, CursorShape::Underline);
  std::size_t seen = sink.bytes().size();
  echo.setColumns(5);
  echo.show("abcdefghijk", 11, CursorShape::Underline);
  EXPECT_EQ(sink.bytes().substr(seen), "\x1b[A\r\x1b[Jabcd\r\nefgh\r\nijk");
  seen = sink.bytes().size();
  echo.setColumns(40);
  echo.show("abcdefghijk", 11, CursorShape::Underline);
  EXPECT_EQ(sink.bytes().substr(seen), "\x1b[2A\r\x1b[Jabcdefghijk");
  seen = sink.bytes().size();
  echo.setColumns(40);
  echo.show("abcdefghijk", 11, CursorShape::Underline);
  EXPECT_EQ(sink.bytes().substr(seen), "") << "the same width again changes nothing";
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
