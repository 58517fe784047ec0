#include "console/page_renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/output_channel.h"
#include "tests/support/recording_sink.h"

namespace kivron {
namespace {

// An 80 x 25 page rendered into memory, the first update (the scroll region) already sent.
class PageRendererTest : public testing::Test {
 protected:
  explicit PageRendererTest(PageRenderer::Options options = {}) : renderer_(sink_, page_, options) {
    page_.setMirror(&renderer_);
    renderer_.start();
  }

  // The bytes sent since the last call.
  std::string sent() {
    std::string bytes = sink_.bytes().substr(seen_);
    seen_ = sink_.bytes().size();
    return bytes;
  }

  void put(int row, int column, std::string_view text) {
    for (char c : text) page_.put(row, column++, static_cast<std::uint8_t>(c));
  }
  void flushWith(int row, int column, CursorShape shape) {
    page_.setCursor(row, column);
    page_.setCursorShape(shape);
    page_.flush();
  }

  RecordingSink sink_;
  TextPage page_{80, 25};
  PageRenderer renderer_;
  std::size_t seen_ = 0;
};

TEST_F(PageRendererTest, StartSetsTheWindowAndHidesTheCursor) {
  EXPECT_EQ(sent(), "\x1b[1;24r\x1b[?25l");
  flushWith(1, 1, CursorShape::Hidden);
  EXPECT_EQ(sent(), "") << "an update that changes nothing sends nothing";
}

TEST_F(PageRendererTest, EachUpdateIsOneWriteWithTheShortestMoves) {
  sent();
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"first text: an absolute move, then the cursor shown in its overwrite shape",
       [&] {
         put(1, 1, "AB");
         flushWith(1, 3, CursorShape::Underline);
       },
       "\x1b[1;1HAB\x1b[3 q\x1b[?25h"},
      {"along the row: forward, back by many, back by one as a backspace",
       [&] {
         put(1, 10, "X");
         put(1, 5, "Y");
         page_.put(1, 5, 'Z');
         flushWith(1, 6, CursorShape::Underline);
       },
       "\x1b[7CX\x1b[6DY\bZ"},
      {"a cell that keeps its code sends nothing; the insert shape once",
       [&] {
         put(1, 1, "A");
         flushWith(1, 6, CursorShape::Block);
       },
       "\x1b[1 q"},
      {"two jumps while the cursor shows: hidden for the update",
       [&] {
         put(3, 1, "P");
         put(5, 1, "Q");
         flushWith(5, 2, CursorShape::Block);
       },
       "\x1b[?25l\x1b[3;1HP\x1b[5;1HQ\x1b[?25h"},
      {"after the last column the next move is absolute; hiding needs no move",
       [&] {
         put(6, 80, "E");
         put(6, 80, "F");
         flushWith(7, 1, CursorShape::Hidden);
       },
       "\x1b[6;80HE\x1b[6;80HF\x1b[?25l"},
      {"rows cleared one by one, the window scrolled at its last row, a beep",
       [&] {
         page_.clearRows(3, 5);
         page_.scrollWindow();
         page_.beep();
         flushWith(24, 1, CursorShape::Hidden);
       },
       "\x1b[3;1H\x1b[2K\x1b[4;1H\x1b[2K\x1b[5;1H\x1b[2K\x1b[24;1H\n\a"},
      {"the whole page cleared at once",
       [&] {
         page_.clearScreen();
         flushWith(1, 1, CursorShape::Hidden);
       },
       "\x1b[2J"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int writesBefore = sink_.writeCount();
    c.change();
    EXPECT_EQ(sent(), c.bytes);
    EXPECT_LE(sink_.writeCount() - writesBefore, 1);
  }
}

TEST_F(PageRendererTest, RedrawAfterAContinueWritesTheWholePage) {
  put(2, 3, "HI");
  flushWith(2, 5, CursorShape::Underline);
  sent();
  renderer_.redrawOnNextFlush();
  flushWith(2, 5, CursorShape::Underline);
  // The window and a blank screen, only the cells that are not blank, then the shape sent
  // again (the terminal may have lost it).
  EXPECT_EQ(sent(), "\x1b[1;24r\x1b[2J\x1b[2;3HHI\x1b[3 q");
  flushWith(2, 5, CursorShape::Underline);
  EXPECT_EQ(sent(), "");
}

TEST_F(PageRendererTest, ReportGoesThroughAsItsOwnCharactersAndLineEnds) {
  put(1, 1, "?");
  flushWith(1, 2, CursorShape::Hidden);
  sent();
  renderer_.writeThrough(1, 2, "\r\nBad", 2, 4);
  EXPECT_EQ(sent(), "\r\nBad");
  EXPECT_EQ(renderer_.handBackRow(), 2);
  EXPECT_EQ(renderer_.handBackColumn(), 4);
  // The renderer knows where the report left the cursor.
  put(2, 4, "!");
  flushWith(2, 5, CursorShape::Hidden);
  EXPECT_EQ(sent(), "!");
  // A report that ends past the edge leaves the cursor unknown: the next move is absolute,
  // and the hand-back stands on the last column.
  renderer_.writeThrough(2, 5, std::string(76, '-'), 2, 81);
  EXPECT_EQ(renderer_.handBackColumn(), 80);
  sent();
  put(3, 1, "x");
  flushWith(3, 2, CursorShape::Hidden);
  EXPECT_EQ(sent(), "\x1b[3;1Hx");
}

// On a terminal of two rows the text window is one row, for which no scroll region can be
// set: terminals ignore ESC [ 1 ; 1 r, and a line feed there moves the cursor down to the
// label row instead of scrolling the window.
TEST(PageRendererOneRowWindow, ScrollsAndReportsWithoutLineFeeds) {
  RecordingSink sink;
  TextPage page(80, 2);
  PageRenderer renderer(sink, page, PageRenderer::Options{});
  page.setMirror(&renderer);
  renderer.start();
  page.setLabelRowShown(true);
  page.put(1, 79, 'H');
  page.put(1, 80, 'I');
  page.setCursor(1, 80);
  page.flush();
  std::size_t seen = sink.bytes().size();

  page.scrollWindow();
  page.flush();
  std::string sent = sink.bytes().substr(seen);
  EXPECT_EQ(sent, "\x1b[1;1H\x1b[2K") << "the row blanked, no line feed";
  seen = sink.bytes().size();

  // A report of two lines: the page keeps its last line, and so does the terminal.
  PageScreen screen(page);
  page.setMirror(nullptr);
  writeTeletype(screen, "\r\nBad\r\nEnd");
  page.setMirror(&renderer);
  renderer.writeThrough(1, 80, "\r\nBad\r\nEnd", screen.cursorRow(), screen.cursorColumn());
  EXPECT_EQ(page.rowText(1).substr(0, 4), "End ");
  sent = sink.bytes().substr(seen);
  EXPECT_EQ(sent, "\x1b[2KEnd");
  EXPECT_EQ(sent.find('\n'), std::string::npos);
  EXPECT_EQ(renderer.handBackRow(), 1);
  EXPECT_EQ(renderer.handBackColumn(), 4);
}

TEST(PageRendererGlyphs, CodesAndShapesFollowTheTerminal) {
  struct Case {
    const char* what;
    PageRenderer::Options options;
    std::uint8_t code;
    std::string glyph;
    std::string blockShape;
  };
  const std::vector<Case> cases = {
      {"UTF-8: the PC glyph", {GlyphEncoder{true}, false}, 0x90, "\xc3\x89", "\x1b[1 q"},
      {"UTF-8: a control code's glyph",
       {GlyphEncoder{true}, false},
       0x03,
       "\xe2\x99\xa5",
       "\x1b[1 q"},
      {"single bytes: the code itself", {GlyphEncoder{false}, false}, 0xC9, "\xc9", "\x1b[1 q"},
      {"single bytes: a control code as ?", {GlyphEncoder{false}, false}, 0x07, "?", "\x1b[1 q"},
      {"the Linux console's own shapes", {GlyphEncoder{true}, true}, 'A', "A", "\x1b[?6c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingSink sink;
    TextPage page(80, 25);
    PageRenderer renderer(sink, page, c.options);
    page.setMirror(&renderer);
    page.put(1, 1, c.code);
    page.setCursor(1, 2);
    page.setCursorShape(CursorShape::Block);
    page.flush();
    EXPECT_EQ(sink.bytes(), "\x1b[1;1H" + c.glyph + c.blockShape + "\x1b[?25h");
  }
}

}  // namespace
}  // namespace kivron
