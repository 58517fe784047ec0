#include "console/page_renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "floor/output_channel.h"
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

TEST_F(PageRendererTest, EachUpdateIsOneWriteWithTheCheapestBytes) {
  sent();
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"first text: the cursor stands at home after the window was set; then shown",
       [&] {
         put(1, 1, "AB");
         flushWith(1, 3, CursorShape::Underline);
       },
       "AB\x1b[3 q\x1b[?25h"},
      {"along the row: one to three cells passed over are written again, more are a move; "
       "a cell changed twice is drawn once",
       [&] {
         put(1, 10, "X");
         put(1, 5, "Y");
         page_.put(1, 5, 'Z');
         flushWith(1, 6, CursorShape::Underline);
       },
       "  Z\x1b[4CX\x1b[5D"},
      {"back by one is a backspace; a cell that keeps its code sends nothing; the insert "
       "shape once",
       [&] {
         put(1, 1, "A");
         flushWith(1, 5, CursorShape::Block);
       },
       "\b\x1b[1 q"},
      {"rows below inside the window: CR LF, written as a hidden update when it jumps twice",
       [&] {
         put(3, 1, "P");
         put(5, 2, "Q");
         flushWith(5, 3, CursorShape::Block);
       },
       "\x1b[?25l\r\n\nP\r\n\n Q\x1b[?25h"},
      {"far away: an absolute move, its short forms at column 1 and at home",
       [&] {
         put(20, 7, "R");
         put(22, 1, "S");
         put(1, 1, "T");
         flushWith(1, 2, CursorShape::Hidden);
       },
       "\x1b[H"
       "T\x1b[20;7HR\r\n\nS\x1b[?25l"},
      {"after the last column the row is known, the column is not",
       [&] {
         put(6, 80, "E");
         put(6, 1, "e");
         flushWith(7, 1, CursorShape::Hidden);
       },
       "\x1b[6He\x1b[78CE"},
      {"rows cleared: a cell or two as blanks, more erased to the end of the row, even when "
       "that is far",
       [&] {
         page_.clearRows(1, 6);
         flushWith(1, 1, CursorShape::Hidden);
       },
       "\x1b[H\x1b[K\r\n\n \r\n\n  \r\n\x1b[K"},
      {"the window scrolled at its last row, the row drawn first, the line feed where the "
       "cursor stands; a beep",
       [&] {
         put(24, 1, "last");
         page_.scrollWindow();
         page_.beep();
         flushWith(23, 1, CursorShape::Hidden);
       },
       "\x1b[24Hlast\n\a"},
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

// An answer of 70 characters on a row: a change in the middle moves the rest of the row,
// which costs a few bytes with insert and delete of characters, and the whole rest without.
TEST(PageRendererEditing, InsertAndDeleteMoveTheRestOfTheRow) {
  struct Case {
    const char* what;
    bool editingSequences;
    std::function<void(std::string&)> change;
    int cursorAfter;
    std::string bytes;  // with the sequences
  };
  const std::vector<Case> cases = {
      {"a character inserted", true, [](std::string& s) { s.insert(35, "*"); }, 37, "\x1b[@*"},
      {"two inserted", true, [](std::string& s) { s.insert(35, "*+"); }, 38, "\x1b[2@*+"},
      {"one deleted", true, [](std::string& s) { s.erase(35, 1); }, 36, "\x1b[P"},
      {"the end erased", true, [](std::string& s) { s.resize(35); }, 36, "\x1b[K"},
      {"one deleted without the sequences", false, [](std::string& s) { s.erase(35, 1); }, 36, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingSink sink;
    TextPage page(80, 25);
    PageRenderer renderer(sink, page,
                          PageRenderer::Options{GlyphEncoder{true}, false, c.editingSequences});
    page.setMirror(&renderer);
    std::string line;
    for (int i = 0; i < 70; ++i) line += static_cast<char>('a' + i % 26);
    for (int i = 0; i < 70; ++i) page.put(5, i + 1, static_cast<std::uint8_t>(line[i]));
    page.setCursor(5, 36);
    page.setCursorShape(CursorShape::Underline);
    page.flush();
    const std::size_t before = sink.bytes().size();
    std::string changed = line;
    c.change(changed);
    for (int i = 0; i < 80; ++i) {
      const char code = i < static_cast<int>(changed.size()) ? changed[i] : ' ';
      page.put(5, i + 1, static_cast<std::uint8_t>(code));
    }
    page.setCursor(5, c.cursorAfter);
    page.flush();
    const std::string bytes = sink.bytes().substr(before);
    if (c.editingSequences) {
      EXPECT_EQ(bytes, c.bytes);
    } else {
      // The rest of the row written again, the freed cell blanked, the cursor back.
      EXPECT_EQ(bytes, changed.substr(35) + " \x1b[35D");
    }
  }
}

// Which terminals get ESC [ K, ESC [ @ and ESC [ P: the families that have them, by TERM.
TEST(PageRendererEditing, TheSequencesFollowTheTerminalsName) {
  struct Case {
    const char* term;
    bool has;
  };
  const Case cases[] = {
      {"xterm", true},
      {"xterm-256color", true},
      {"tmux-256color", true},
      {"screen", true},
      {"screen.xterm-256color", true},
      {"rxvt-unicode-256color", true},
      {"linux", true},
      {"putty-256color", true},
      {"vt220", true},
      {"dumb", false},
      {"vt100", false},
      {"", false},
      {"xtermish", false},
      {"unknown-terminal", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(terminalHasEditingSequences(c.term), c.has);
  }
}

TEST_F(PageRendererTest, RedrawAfterAContinueWritesTheWholePage) {
  put(2, 3, "HI");
  flushWith(2, 5, CursorShape::Underline);
  sent();
  renderer_.redrawOnNextFlush();
  flushWith(2, 5, CursorShape::Underline);
  // The window and a blank screen, only the cells that are not blank, then the shape sent
  // again (the terminal may have lost it), the whole done with the cursor hidden.
  EXPECT_EQ(sent(), "\x1b[?25l\x1b[1;24r\x1b[2J\r\n  HI\x1b[3 q\x1b[?25h");
  flushWith(2, 5, CursorShape::Underline);
  EXPECT_EQ(sent(), "");
}

// A resize: the page keeps its text by its rule, the terminal gets it whole at the new size,
// and what follows is drawn for the new width.
TEST_F(PageRendererTest, AResizeDrawsThePageWholeAtItsNewSize) {
  put(1, 1, "first");
  put(24, 1, "at the cursor, near the end of a long row");
  flushWith(24, 5, CursorShape::Underline);
  sent();
  // Ten rows without labels: the window has every row, and the cursor's row becomes its last.
  EXPECT_EQ(page_.resize(20, 10), 14);
  EXPECT_EQ(page_.rowText(10), "at the cursor, near ");
  EXPECT_EQ(page_.rowText(1), std::string(20, ' ')) << "the top rows went";
  flushWith(page_.cursorRow(), page_.cursorColumn(), CursorShape::Underline);
  EXPECT_EQ(sent(),
            "\x1b[?25l\x1b[1;10r\x1b[2J\x1b[10Hat the cursor, near\x1b[15D\x1b[3 q\x1b[?25h");
  // Growing keeps the rows where they are and adds blanks.
  EXPECT_EQ(page_.resize(30, 12), 0);
  EXPECT_EQ(page_.rowText(10), "at the cursor, near           ");
  put(10, 21, "+");
  flushWith(10, 22, CursorShape::Underline);
  EXPECT_EQ(sent(), "\x1b[?25l\x1b[1;12r\x1b[2J\x1b[10Hat the cursor, near +\x1b[3 q\x1b[?25h");
}

// On a page shorter than the program's own screen the last row is the window's until the
// labels are shown, and again once they are off.
TEST(PageRendererShortPage, TheLabelsTakeTheLastRowOnlyWhileShown) {
  RecordingSink sink;
  TextPage page(80, 24);
  PageRenderer renderer(sink, page, {});
  page.setMirror(&renderer);
  renderer.start();
  EXPECT_EQ(sink.bytes(), "\x1b[1;24r\x1b[?25l");
  const std::size_t started = sink.bytes().size();
  page.setLabelRowShown(true);
  page.flush();
  std::string labels = "\x1b[24H1";
  for (const char* key : {"2", "3", "4", "5", "6", "7", "8", "9", "10"}) {
    labels += std::string("\x1b[7C") + key;
  }
  EXPECT_EQ(sink.bytes().substr(started), "\x1b[1;23r" + labels);
  const std::size_t shown = sink.bytes().size();
  page.setLabelRowShown(false);
  page.flush();
  EXPECT_EQ(sink.bytes().substr(shown), "\x1b[1;24r\x1b[24H\x1b[K");
}

TEST_F(PageRendererTest, ReportGoesThroughAsItsOwnCharactersAndLineEnds) {
  put(1, 1, "?");
  flushWith(1, 2, CursorShape::Hidden);
  sent();
  // The page takes the report's text itself, then it goes through.
  page_.setMirror(nullptr);
  put(2, 1, "Bad");
  page_.setCursor(2, 4);
  page_.setMirror(&renderer_);
  renderer_.writeThrough(1, 2, "\r\nBad", 2, 4);
  EXPECT_EQ(sent(), "\r\nBad");
  EXPECT_EQ(renderer_.handBackRow(), 3) << "a fresh row below the report";
  // The renderer knows where the report left the cursor.
  put(2, 4, "!");
  flushWith(2, 5, CursorShape::Hidden);
  EXPECT_EQ(sent(), "!");
  // A report that ends past the edge leaves the column unknown.
  renderer_.writeThrough(2, 5, std::string(76, '-'), 2, 81);
  sent();
  put(3, 1, "x");
  flushWith(3, 2, CursorShape::Hidden);
  EXPECT_EQ(sent(), "\r\nx");
}

// Where the shell is to go on: the first row below the last text at or after the cursor,
// which is past the last row when the text reaches it.
TEST_F(PageRendererTest, HandBackIsBelowTheLastText) {
  struct Case {
    const char* what;
    int textRow;
    int cursorRow;
    int handBackRow;
  };
  const std::vector<Case> cases = {
      {"at the start of an empty row", 3, 4, 4},
      {"in the middle of a row of text", 4, 4, 5},
      {"above an answer's further rows", 9, 7, 10},
      {"the window's last row holds text", 24, 24, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page_.clearScreen();
    put(c.textRow, 1, "text");
    flushWith(c.cursorRow, 3, CursorShape::Hidden);
    EXPECT_EQ(renderer_.handBackRow(), c.handBackRow);
  }
}

// A line end on the window's last row with the cursor hidden is held for the next update: a
// page cleared next never sends it, any other update sends it first, and the hand-back stays
// with the terminal's cursor until then.
TEST_F(PageRendererTest, ScrollsJustBeforeAClearAreNotSent) {
  put(24, 1, "S");
  flushWith(24, 2, CursorShape::Hidden);
  sent();
  EXPECT_EQ(renderer_.handBackRow(), 25);
  const int row = page_.lineFeed(24);
  flushWith(row, 1, CursorShape::Hidden);
  EXPECT_EQ(sent(), "") << "held";
  EXPECT_EQ(renderer_.handBackRow(), 25) << "where the terminal, not yet scrolled, has it";
  page_.clearScreen();
  put(1, 1, "NEXT");
  flushWith(1, 5, CursorShape::Hidden);
  EXPECT_EQ(sent(), "\x1b[2J\x1b[HNEXT") << "no line feed before the clear";

  page_.lineFeed(24);
  flushWith(24, 1, CursorShape::Hidden);
  EXPECT_EQ(sent(), "");
  put(24, 1, "more");
  flushWith(24, 5, CursorShape::Hidden);
  EXPECT_EQ(sent(), "\x1b[24H\nmore") << "sent before the next text";

  page_.lineFeed(24);
  flushWith(24, 1, CursorShape::Hidden);
  renderer_.sendHeld();
  EXPECT_EQ(sent(), "\n") << "sent at the hand-back";
  EXPECT_EQ(renderer_.handBackRow(), 24);

  // Taken back, the scrolls leave the cursor where it stood before them, also for scrolls
  // that began an update (a regression: such a run kept the place of an older one).
  put(24, 1, "TT");
  flushWith(24, 3, CursorShape::Hidden);
  sent();
  page_.lineFeed(24);
  flushWith(24, 1, CursorShape::Hidden);
  page_.clearScreen();
  put(24, 4, "Y");
  flushWith(24, 5, CursorShape::Hidden);
  EXPECT_EQ(sent(), "\x1b[2J Y") << "from column 3, one blank to column 4";
}

// On a terminal of two rows with the labels shown, the text window is one row, for which no
// scroll region can be set: terminals ignore ESC [ 1 ; 1 r (and do not home the cursor for
// it), and a line feed there moves the cursor down to the label row instead of scrolling the
// window.
TEST(PageRendererOneRowWindow, ScrollsAndReportsWithoutLineFeeds) {
  RecordingSink sink;
  TextPage page(80, 2);
  PageRenderer renderer(sink, page, PageRenderer::Options{});
  page.setMirror(&renderer);
  renderer.start();
  page.put(1, 1, 'X');
  page.setCursor(1, 2);
  page.flush();
  std::size_t seen = sink.bytes().size();
  const auto sent = [&] {
    std::string bytes = sink.bytes().substr(seen);
    seen = sink.bytes().size();
    return bytes;
  };

  page.setLabelRowShown(true);
  page.put(1, 79, 'H');
  page.put(1, 80, 'I');
  page.setCursor(1, 80);
  page.flush();
  std::string bytes = sent();
  EXPECT_EQ(bytes.find("\x1b[1;1r"), std::string::npos) << "no region of one row";
  // The cursor stood after the X: the move to column 79 starts from there.
  std::string labels = "\x1b[2H1";
  for (int key = 2; key <= 10; ++key) labels += "\x1b[7C" + std::to_string(key);
  EXPECT_EQ(bytes, "\x1b[77CHI" + labels);

  page.scrollWindow();
  page.flush();
  bytes = sent();
  EXPECT_EQ(bytes.find('\n'), std::string::npos) << "the row blanked, no line feed";
  EXPECT_EQ(bytes, "\x1b[H\x1b[K");

  // A report of two lines: the page keeps its last line, and so does the terminal.
  PageScreen screen(page);
  page.setMirror(nullptr);
  writeTeletype(screen, "\r\nBad\r\nEnd");
  page.setMirror(&renderer);
  renderer.writeThrough(1, 1, "\r\nBad\r\nEnd", screen.cursorRow(), screen.cursorColumn());
  EXPECT_EQ(page.rowText(1).substr(0, 4), "End ");
  bytes = sent();
  EXPECT_EQ(bytes.find('\n'), std::string::npos);
  EXPECT_EQ(bytes, "End");
  EXPECT_EQ(renderer.handBackRow(), 2);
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
    EXPECT_EQ(sink.bytes(), "\x1b[H" + c.glyph + c.blockShape + "\x1b[?25h");
  }
}

}  // namespace
}  // namespace kivron
