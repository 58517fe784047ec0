#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "tests/support/keys.h"

namespace kivron {
namespace {

// Everything a page passes on to a terminal, counted.
class RecordingMirror final : public PageMirror {
 public:
  void cellChanged(int, int, std::uint8_t) override { ++cells; }
  void rowsScrolled(int, int) override { ++scrolls; }
  void rowsCleared(int, int) override { ++clears; }
  void beep() override { ++beeps; }
  void flush(int, int, CursorShape shape) override {
    ++flushes;
    lastShape = shape;
  }
  void reset() { cells = scrolls = clears = beeps = flushes = 0; }

  int cells = 0;
  int scrolls = 0;
  int clears = 0;
  int beeps = 0;
  int flushes = 0;
  CursorShape lastShape = CursorShape::Hidden;
};

std::string trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// Keys typed one by one: each text byte is the key of its code.
void typeText(LineEditor& editor, std::string_view text) {
  for (char c : text) editor.feed(keyForCode(static_cast<std::uint8_t>(c)));
}

void press(LineEditor& editor, const std::vector<Key>& keys) {
  for (const Key& key : keys) editor.feed(key);
}

struct Fixture {
  TextPage page{80, 25};
  RecordingMirror mirror;
  Fixture() { page.setMirror(&mirror); }
};

// --- what each key does ---------------------------------------------------------------------

struct KeyCase {
  const char* name;
  const char* typed;      // typed first, one by one
  std::vector<Key> keys;  // then pressed
  const char* line;       // the line afterwards
  int cursor;             // the cursor position afterwards
  int beeps;
};

const KeyCase kKeyCases[] = {
    {"a character is placed at the cursor", "ab", {}, "ab", 2, 0},
    {"overwrite replaces the character under the cursor",
     "abc",
     {kHome, keyForCode('X')},
     "Xbc",
     1,
     0},
    {"insert moves the rest right", "abc", {kHome, kIns, keyForCode('X')}, "Xabc", 1, 0},
    {"Ctrl-A is placed like a character", "a\x01", {}, "a\x01", 2, 0},
    {"Ctrl-Backspace (127) is placed like a character", "a\x7f", {}, "a\x7f", 2, 0},
    {"Backspace removes the character left of the cursor", "abc", {kLeft, kBackspace}, "ac", 1, 0},
    {"Backspace at position 0 removes the character under the cursor",
     "abc",
     {kHome, kBackspace},
     "bc",
     0,
     0},
    {"Backspace on an empty line does nothing", "", {kBackspace}, "", 0, 0},
    {"Del removes the character under the cursor", "abc", {kHome, kRight, kDel}, "ac", 1, 0},
    {"Del at the end does nothing", "abc", {kDel}, "abc", 3, 0},
    {"Left moves one position", "abc", {kLeft}, "abc", 2, 0},
    {"Left at position 0 does nothing", "abc", {kHome, kLeft}, "abc", 0, 0},
    {"Right moves one position", "abc", {kHome, kRight}, "abc", 1, 0},
    {"Right at the end places a blank", "ab", {kRight}, "ab ", 3, 0},
    {"Right at the end in insert mode places a blank", "ab", {kIns, kRight}, "ab ", 3, 0},
    {"Home goes to position 0", "abc", {kHome}, "abc", 0, 0},
    {"End goes to the end", "abc", {kHome, kEnd}, "abc", 3, 0},
    {"Ctrl-End erases to the end", "abcdef", {kHome, kRight, kRight, kCtrlEnd}, "ab", 2, 0},
    {"Esc erases the whole line", "abcdef", {kLeft, kEsc}, "", 0, 0},
    {"Tab at position 0 places 8 blanks", "", {kTab}, "        ", 8, 0},
    {"Tab at position 5 places 3 blanks", "abcde", {kTab}, "abcde   ", 8, 0},
    {"Tab at position 8 places 8 blanks", "abcdefgh", {kTab}, "abcdefgh        ", 16, 0},
    {"Tab overwrites like typed spaces", "abcdefghij", {kHome, kTab}, "        ij", 8, 0},
    {"Tab inserts like typed spaces", "ab", {kHome, kIns, kTab}, "        ab", 8, 0},
    {"Ctrl-Enter changes nothing", "abc", {kLeft, kCtrlEnter}, "abc", 2, 0},
    {"Ctrl-T leaves line and cursor", "abc", {kLeft, kCtrlT, kCtrlT}, "abc", 2, 0},
    {"the beep keys beep", "abc", {kBeep, keyForCode(7), keyForCode(0)}, "abc", 3, 3},
    {"an ignored key does nothing", "abc", {kIgnored}, "abc", 3, 0},
};

TEST(LineEditor, EachKeyHasItsEffect) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    LineEditor editor(f.page, 3, 1);
    typeText(editor, c.typed);
    press(editor, c.keys);
    EXPECT_EQ(editor.line(), c.line);
    EXPECT_EQ(editor.cursor(), c.cursor);
    EXPECT_EQ(f.page.beepCount(), c.beeps);
    // The page shows the line, and nothing after it.
    EXPECT_EQ(f.page.rowText(3), (std::string(c.line) + std::string(80, ' ')).substr(0, 80));
    EXPECT_EQ(f.page.cursorRow(), 3);
    EXPECT_EQ(f.page.cursorColumn(), c.cursor + 1);
  }
}

// Any cursor movement switches insert mode off; Backspace, Del, Tab, characters and
// Ctrl-T leave it as it was.
TEST(LineEditor, InsertModeAfterEachKey) {
  struct Case {
    const char* name;
    Key key;
    bool insertAfter;
  };
  const Case cases[] = {
      {"character", keyForCode('x'), true},
      {"Backspace", kBackspace, true},
      {"Del", kDel, true},
      {"Tab", kTab, true},
      {"Ctrl-T", kCtrlT, true},
      {"beep", kBeep, true},
      {"ignored", kIgnored, true},
      {"Ins", kIns, false},
      {"Left", kLeft, false},
      {"Right", kRight, false},
      {"Home", kHome, false},
      {"End", kEnd, false},
      {"Ctrl-Left", kCtrlLeft, false},
      {"Ctrl-Right", kCtrlRight, false},
      {"Ctrl-End", kCtrlEnd, false},
      {"Esc", kEsc, false},
      {"Ctrl-Enter", kCtrlEnter, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    LineEditor editor(f.page, 1, 1);
    typeText(editor, "abc def");
    press(editor, {kLeft, kLeft, kIns});
    ASSERT_TRUE(editor.insertMode());
    editor.feed(c.key);
    EXPECT_EQ(editor.insertMode(), c.insertAfter);
  }
}

TEST(LineEditor, CursorShapeFollowsTheMode) {
  Fixture f;
  LineEditor editor(f.page, 1, 1);
  EXPECT_EQ(f.mirror.lastShape, CursorShape::Underline);  // shown at once, overwrite mode
  typeText(editor, "ab");
  EXPECT_EQ(f.page.cursorShape(), CursorShape::Underline);
  editor.feed(kIns);
  EXPECT_EQ(f.page.cursorShape(), CursorShape::Block);
  EXPECT_EQ(f.mirror.lastShape, CursorShape::Block);
  editor.feed(kLeft);
  EXPECT_EQ(f.page.cursorShape(), CursorShape::Underline);
  editor.feed(kIns);
  EXPECT_EQ(editor.feed(kEnter), EditStatus::Done);
  EXPECT_FALSE(editor.insertMode());
  EXPECT_EQ(f.page.cursorShape(), CursorShape::Hidden);
  EXPECT_EQ(f.mirror.lastShape, CursorShape::Hidden);
  EXPECT_EQ(editor.line(), "ab");
  // A finished line takes no more keys.
  EXPECT_EQ(editor.feed(keyForCode('z')), EditStatus::Done);
  EXPECT_EQ(editor.line(), "ab");
}

TEST(LineEditor, BreakMovesTheCursorToTheEndFirst) {
  Fixture f;
  LineEditor editor(f.page, 2, 71);
  typeText(editor, "abcdefghijkl");
  press(editor, {kHome});
  EXPECT_EQ(f.page.cursorRow(), 2);
  EXPECT_EQ(editor.feed(kBreak), EditStatus::Break);
  EXPECT_EQ(editor.cursor(), 12);
  EXPECT_EQ(editor.cursorRow(), 3);
  EXPECT_EQ(editor.cursorColumn(), 3);
  EXPECT_EQ(f.page.cursorShape(), CursorShape::Hidden);
}

TEST(LineEditor, WordMoves) {
  struct Case {
    const char* line;
    int from;
    Key key;
    int to;
  };
  const Case cases[] = {
      {"hello world", 11, kCtrlLeft, 6},  // from the end to the start of the last word
      {"hello world", 8, kCtrlLeft, 6},   // from inside a word to its start
      {"hello world", 6, kCtrlLeft, 0},   // from a word's start to the previous word
      {"hello world", 0, kCtrlLeft, 0},
      {"hello,  ", 8, kCtrlLeft, 0},  // over the separators first
      {"--ab", 4, kCtrlLeft, 2},
      {"--ab", 2, kCtrlLeft, 0},   // no word before: position 0
      {"a1.B2", 5, kCtrlLeft, 3},  // digits and letters are word characters
      {"hello world", 0, kCtrlRight, 6},
      {"hello world", 3, kCtrlRight, 6},   // over the rest of the word, then the blank
      {"hello world", 6, kCtrlRight, 11},  // no word follows: the end
      {"ab--", 0, kCtrlRight, 4},
      {"a--b", 1, kCtrlRight, 3},
      {"\x82t\x82t", 0, kCtrlRight, 1},  // accented letters separate words
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " from " + std::to_string(c.from));
    Fixture f;
    LineEditor editor(f.page, 1, 1);
    typeText(editor, c.line);
    editor.feed(kHome);
    for (int i = 0; i < c.from; ++i) editor.feed(kRight);
    ASSERT_EQ(editor.cursor(), c.from);
    editor.feed(c.key);
    EXPECT_EQ(editor.cursor(), c.to);
    EXPECT_EQ(editor.line(), c.line);
  }
}

// --- the 255-character limit ------------------------------------------------------------

class LineEditorLimit : public ::testing::Test {
 protected:
  void typeLength(LineEditor& target, int length) {
    for (int i = 0; i < length; ++i) target.feed(keyForCode('x'));
  }
  Fixture f;
  LineEditor editor{f.page, 1, 1};
};

TEST_F(LineEditorLimit, A255CharacterLineTakesNoMore) {
  typeLength(editor, 255);
  EXPECT_EQ(editor.line().size(), 255u);
  EXPECT_EQ(f.page.beepCount(), 0);
  for (const Key& key : {keyForCode('y'), kRight, kTab}) {
    editor.feed(key);
  }
  EXPECT_EQ(f.page.beepCount(), 3);
  EXPECT_EQ(f.mirror.beeps, 3);
  EXPECT_EQ(editor.line(), std::string(255, 'x'));
  editor.feed(kIns);
  editor.feed(kHome);
  editor.feed(kIns);
  editor.feed(keyForCode('y'));  // inserting is refused as well
  EXPECT_EQ(f.page.beepCount(), 4);
  editor.feed(kIns);
  editor.feed(keyForCode('y'));  // overwriting does not make the line longer
  EXPECT_EQ(f.page.beepCount(), 4);
  EXPECT_EQ(editor.line(), "y" + std::string(254, 'x'));
}

TEST_F(LineEditorLimit, ATabThatDoesNotFitIsRefusedWhole) {
  typeLength(editor, 250);  // a Tab would place 6 blanks
  editor.feed(kTab);
  EXPECT_EQ(f.page.beepCount(), 1);
  EXPECT_EQ(editor.line().size(), 250u);
  editor.feed(kLeft);  // at 249 the Tab overwrites 1 and appends 6: 256, refused as well
  editor.feed(kTab);
  EXPECT_EQ(f.page.beepCount(), 2);
  typeLength(editor, 5);  // over the last x again, then on to 254
  editor.feed(kTab);      // 254 + 2 blanks = 256
  EXPECT_EQ(f.page.beepCount(), 3);
  EXPECT_EQ(editor.line().size(), 254u);
}

TEST_F(LineEditorLimit, ATypedAheadGroupThatDoesNotFitIsRefusedWhole) {
  typeLength(editor, 250);
  const std::string group = "abcdef";  // 6 more would make 256
  for (std::size_t i = 0; i < group.size(); ++i) {
    editor.feed(keyForCode(static_cast<std::uint8_t>(group[i])), i + 1 < group.size());
  }
  EXPECT_EQ(f.page.beepCount(), 1);
  EXPECT_EQ(editor.line(), std::string(250, 'x'));
  // Typed one by one, five of them fit and the sixth beeps.
  typeText(editor, group);
  EXPECT_EQ(f.page.beepCount(), 2);
  EXPECT_EQ(editor.line(), std::string(250, 'x') + "abcde");
}

// --- the typed-ahead group ----------------------------------------------------------------

TEST(LineEditor, TypedAheadCharactersArePlacedTogether) {
  Fixture f;
  LineEditor editor(f.page, 1, 1);
  f.mirror.reset();
  editor.feed(keyForCode('a'), true);
  editor.feed(keyForCode('b'), true);
  EXPECT_EQ(f.mirror.flushes, 0);
  EXPECT_EQ(trimmed(f.page.rowText(1)), "");
  editor.feed(keyForCode('c'), false);
  EXPECT_EQ(f.mirror.flushes, 1);
  EXPECT_EQ(trimmed(f.page.rowText(1)), "abc");

  // An editing key places the group before it acts.
  editor.feed(keyForCode('d'), true);
  editor.feed(keyForCode('e'), true);
  editor.feed(kHome, true);
  EXPECT_EQ(editor.line(), "abcde");
  EXPECT_EQ(editor.cursor(), 0);
  EXPECT_EQ(f.mirror.flushes, 2);

  // Sixteen collected are placed even while further keys wait.
  f.mirror.reset();
  editor.feed(kEnd);
  for (int i = 0; i < 16; ++i) editor.feed(keyForCode('z'), true);
  EXPECT_EQ(editor.line(), "abcde" + std::string(16, 'z'));
  EXPECT_EQ(f.mirror.flushes, 2);
}

// --- drawing across rows ------------------------------------------------------------------

TEST(LineEditor, ALineWrapsOntoTheNextRow) {
  Fixture f;
  LineEditor editor(f.page, 5, 71);
  typeText(editor, "0123456789ABCDE");
  EXPECT_EQ(f.page.rowText(5).substr(70), "0123456789");
  EXPECT_EQ(trimmed(f.page.rowText(6)), "ABCDE");
  EXPECT_EQ(f.page.cursorRow(), 6);
  EXPECT_EQ(f.page.cursorColumn(), 6);
  // Cursor movements cross the row boundary back.
  press(editor, {kLeft, kLeft, kLeft, kLeft, kLeft, kLeft});
  EXPECT_EQ(f.page.cursorRow(), 5);
  EXPECT_EQ(f.page.cursorColumn(), 80);
  // Inserting on the first row moves the rest across the boundary.
  press(editor, {kIns, keyForCode('#')});
  EXPECT_EQ(f.page.rowText(5).substr(70), "012345678#");
  EXPECT_EQ(trimmed(f.page.rowText(6)), "9ABCDE");
  // Removing pulls it back and blanks the freed cell.
  press(editor, {kBackspace});
  EXPECT_EQ(f.page.rowText(5).substr(70), "0123456789");
  EXPECT_EQ(trimmed(f.page.rowText(6)), "ABCDE");
}

TEST(LineEditor, ALineEndingAtTheRightEdgeLeavesTheCursorOnTheNextRow) {
  Fixture f;
  LineEditor editor(f.page, 5, 71);
  typeText(editor, "0123456789");
  EXPECT_EQ(editor.cursorRow(), 6);
  EXPECT_EQ(editor.cursorColumn(), 1);
  EXPECT_EQ(f.page.cursorRow(), 6);
  EXPECT_EQ(f.page.cursorColumn(), 1);
  EXPECT_EQ(trimmed(f.page.rowText(6)), "");
}

TEST(LineEditor, APromptThatFilledItsRowStartsTheLineOnTheNext) {
  Fixture f;
  LineEditor editor(f.page, 7, 81);
  EXPECT_EQ(f.page.cursorRow(), 8);
  EXPECT_EQ(f.page.cursorColumn(), 1);
  typeText(editor, "ab");
  EXPECT_EQ(trimmed(f.page.rowText(8)), "ab");
  EXPECT_EQ(trimmed(f.page.rowText(7)), "");
}

class LineEditorBottom : public ::testing::Test {
 protected:
  LineEditorBottom() {
    for (int row = 1; row <= 24; ++row) {
      const std::string text = "row " + std::to_string(row);
      for (std::size_t i = 0; i < text.size(); ++i) {
        f.page.put(row, static_cast<int>(i) + 1, static_cast<std::uint8_t>(text[i]));
      }
    }
    f.page.setLabelRowShown(true);
    labels = f.page.rowText(25);
    f.mirror.reset();
  }
  Fixture f;
  std::string labels;
};

TEST_F(LineEditorBottom, ALineGrowingPastTheLastRowScrollsTheWindow) {
  LineEditor editor(f.page, 24, 76);
  typeText(editor, "abcd");
  EXPECT_EQ(f.mirror.scrolls, 0);
  typeText(editor, "e");  // fills the row: the cursor goes to a new row at once
  EXPECT_EQ(f.mirror.scrolls, 1);
  EXPECT_EQ(f.page.rowText(23).substr(0, 6), "row 24");
  EXPECT_EQ(f.page.rowText(23).substr(75), "abcde");
  EXPECT_EQ(trimmed(f.page.rowText(24)), "");
  EXPECT_EQ(f.page.cursorRow(), 24);
  EXPECT_EQ(f.page.cursorColumn(), 1);
  typeText(editor, "fg");
  EXPECT_EQ(trimmed(f.page.rowText(24)), "fg");
  EXPECT_EQ(trimmed(f.page.rowText(1)), "row 2");
  EXPECT_EQ(f.page.rowText(25), labels);  // the label row stays
  // Moving back up over the row boundary needs no scrolling.
  press(editor, {kHome});
  EXPECT_EQ(f.page.cursorRow(), 23);
  EXPECT_EQ(f.page.cursorColumn(), 76);
  EXPECT_EQ(f.mirror.scrolls, 1);
}

TEST_F(LineEditorBottom, InsertingInAFullLastRowScrolls) {
  LineEditor editor(f.page, 24, 1);
  typeText(editor, std::string(79, 'a'));
  press(editor, {kHome, kIns});
  EXPECT_EQ(f.mirror.scrolls, 0);
  typeText(editor, "bc");  // the last 'a' is pushed onto a new row
  EXPECT_EQ(f.mirror.scrolls, 1);
  EXPECT_EQ(f.page.rowText(23), "bc" + std::string(78, 'a'));
  EXPECT_EQ(trimmed(f.page.rowText(24)), "a");
  EXPECT_EQ(f.page.cursorRow(), 23);
  EXPECT_EQ(f.page.cursorColumn(), 3);
  EXPECT_EQ(f.page.rowText(25), labels);
}

// The end of a line that fills the last row is the start of the row below: moving there
// scrolls too, not only typing there.
TEST_F(LineEditorBottom, MovingToTheEndOfAFullLastRowScrolls) {
  LineEditor editor(f.page, 24, 1);
  typeText(editor, std::string(79, 'a'));
  press(editor, {kHome, kIns});
  typeText(editor, "b");
  EXPECT_EQ(f.page.rowText(24), "b" + std::string(79, 'a'));
  EXPECT_EQ(f.mirror.scrolls, 0);
  press(editor, {kEnd});
  EXPECT_EQ(f.mirror.scrolls, 1);
  EXPECT_EQ(f.page.rowText(23), "b" + std::string(79, 'a'));
  EXPECT_EQ(f.page.cursorRow(), 24);
  EXPECT_EQ(f.page.cursorColumn(), 1);
}

TEST(LineEditor, CtrlTShowsAndHidesTheLabelRow) {
  Fixture f;
  LineEditor editor(f.page, 4, 1);
  typeText(editor, "abc");
  editor.feed(kCtrlT);
  EXPECT_TRUE(f.page.labelRowShown());
  EXPECT_EQ(f.page.rowText(25),
            "1       2       3       4       5       6       7       8       9       10      ");
  EXPECT_EQ(f.page.cursorRow(), 4);
  EXPECT_EQ(f.page.cursorColumn(), 4);
  editor.feed(kCtrlT);
  EXPECT_FALSE(f.page.labelRowShown());
  EXPECT_EQ(f.page.rowText(25), std::string(80, ' '));
  EXPECT_EQ(editor.line(), "abc");
}

// A long line on a page far smaller than it: the start scrolls off the top, nothing is drawn
// outside the window, and every key still works.
TEST(LineEditor, ALongLineOnATinyPage) {
  TextPage page(4, 3);  // short: with the labels off, a window of three rows of four columns
  LineEditor editor(page, 1, 1);
  for (int i = 0; i < 260; ++i) editor.feed(keyForCode(static_cast<std::uint8_t>('a' + i % 26)));
  EXPECT_EQ(editor.line().size(), 255u);
  EXPECT_EQ(page.beepCount(), 5);
  EXPECT_EQ(page.rowText(1), "klmn");  // positions 244 to 247
  EXPECT_EQ(page.rowText(2), "opqr");
  EXPECT_EQ(page.rowText(3), "stu ");
  press(editor, {kHome, kCtrlRight, kTab, kCtrlEnd, kLeft, kEnd, kEsc});
  EXPECT_EQ(editor.line(), "");
  EXPECT_EQ(page.cursorRow(), 1);

  // A page asked for with one row still gets a window row above the row the labels take.
  TextPage oneRow(4, 1);
  ASSERT_EQ(oneRow.rows(), 2);
  LineEditor small(oneRow, 1, 1);
  typeText(small, "abcdef");
  EXPECT_EQ(small.line(), "abcdef");
  EXPECT_EQ(oneRow.rowText(1), "abcd");
  EXPECT_EQ(oneRow.rowText(2), "ef  ");
  small.feed(kCtrlT);
  EXPECT_EQ(oneRow.rowText(1), "ef  ") << "the labels' row scrolled up first";
  EXPECT_EQ(oneRow.rowText(2), "    ") << "four columns hold no 8-column field";

  // Blanks at the end of a line are the line too: the labels do not cover them, even with
  // the cursor away from their row.
  TextPage short24(80, 24);
  LineEditor trailing(short24, 23, 75);
  typeText(trailing, "abcdef      ");  // the blanks end on row 24
  trailing.feed(kHome);
  trailing.feed(kCtrlT);
  EXPECT_EQ(short24.rowText(22).substr(74), "abcdef");
  EXPECT_EQ(short24.rowText(24).substr(0, 9), "1       2");
  EXPECT_EQ(trailing.cursorRow(), 22);
}

// --- frugal output ------------------------------------------------------------------------

// What reaches the terminal for one key, after "abcdef" typed at the start of a row: only
// the cells that change, and one flush.
TEST(LineEditor, AKeystrokeChangesOnlyWhatChanged) {
  struct Case {
    const char* name;
    std::vector<Key> before;  // pressed before counting
    Key key;
    int cells;
  };
  const Case cases[] = {
      {"a character at the end", {}, keyForCode('g'), 1},
      {"overwriting a character", {kHome}, keyForCode('X'), 1},
      {"overwriting with the same character", {kHome}, keyForCode('a'), 0},
      {"inserting rewrites from the cursor to the end",
       {kHome, kRight, kRight, kIns},
       keyForCode('X'),
       5},
      {"Left", {}, kLeft, 0},
      {"Home", {}, kHome, 0},
      {"Ctrl-Left", {}, kCtrlLeft, 0},
      {"Ins", {}, kIns, 0},
      {"Right at the end places a blank on a blank", {}, kRight, 0},
      {"Backspace at the end", {}, kBackspace, 1},
      {"Backspace in the middle", {kLeft, kLeft}, kBackspace, 3},
      {"Del at position 0", {kHome}, kDel, 6},
      {"Ctrl-End from position 4", {kLeft, kLeft}, kCtrlEnd, 2},
      {"Esc", {}, kEsc, 6},
      {"Tab at the end", {}, kTab, 0},
      {"Tab overwriting", {kHome}, kTab, 6},
      {"a beep", {}, kBeep, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    LineEditor editor(f.page, 10, 1);
    typeText(editor, "abcdef");
    press(editor, c.before);
    f.mirror.reset();
    editor.feed(c.key);
    EXPECT_EQ(f.mirror.cells, c.cells);
    EXPECT_EQ(f.mirror.flushes, 1);
    EXPECT_EQ(f.mirror.scrolls + f.mirror.clears, 0);
  }
}

class RecordingEcho final : public LineEcho {
 public:
  // The line, "|", the cursor, and the shape: u(nderline), b(lock) or h(idden).
  void show(std::string_view line, int cursor, CursorShape shape) override {
    const char* shapes = "hub";
    shown.push_back(std::string(line) + "|" + std::to_string(cursor) +
                    shapes[static_cast<int>(shape)]);
  }
  void finish() override { shown.push_back("finish"); }
  void beep() override { shown.push_back("beep"); }
  std::vector<std::string> shown;
};

TEST(LineEditor, TheEchoFollowsEachHandledKeyAndHearsEachBeep) {
  TextPage page(80, 25);
  RecordingEcho echo;
  LineEditor editor(page, 1, 1, &echo);
  editor.feed(keyForCode('a'));
  editor.feed(keyForCode('b'), true);  // collected: nothing to show yet
  editor.feed(keyForCode('c'));
  editor.feed(kLeft);
  editor.feed(kBeep);
  editor.feed(kIns);
  editor.feed(kEnter);
  EXPECT_EQ(echo.shown, (std::vector<std::string>{"|0u", "a|1u", "abc|3u", "abc|2u", "beep",
                                                  "abc|2u", "abc|2b", "abc|2h", "finish"}));
  EXPECT_EQ(page.beepCount(), 1);

  // The beep of the length limit too.
  RecordingEcho full;
  LineEditor limited(page, 1, 1, &full);
  for (int i = 0; i < LineEditor::kMaxLineLength; ++i) limited.feed(keyForCode('x'));
  full.shown.clear();
  limited.feed(keyForCode('y'));
  EXPECT_EQ(full.shown.front(), "beep");
}

}  // namespace
}  // namespace kivron

namespace kivron {
namespace {

// The terminal took a new size while a line is edited: the page keeps the rows near the
// cursor cut at the new width, and the editor draws the whole line again for that width,
// scrolling the window when the line now needs more rows.
TEST(LineEditor, AResizeLaysTheLineOutForTheNewWidth) {
  TextPage page(20, 10);  // short: every row is the window's while the labels are off
  for (int column = 1; column <= 3; ++column) page.put(10, column, "Q? "[column - 1]);
  LineEditor editor(page, 10, 4);
  typeText(editor, "abcdefghij");
  ASSERT_EQ(page.rowText(10), "Q? abcdefghij       ");

  ASSERT_EQ(page.resize(8, 6), 4);  // the cursor's row 10 becomes the window's last, row 6
  EXPECT_EQ(page.rowText(6), "Q? abcde") << "cut at the new width";
  editor.feed(kResize);
  EXPECT_EQ(page.rowText(5), "Q? abcde");
  EXPECT_EQ(page.rowText(6), "fghij   ");
  EXPECT_EQ(page.cursorRow(), 6);
  EXPECT_EQ(page.cursorColumn(), 6);
  EXPECT_EQ(editor.line(), "abcdefghij");

  // Wider again: one row holds it all, the row below is blanked.
  ASSERT_EQ(page.resize(30, 6), 0);
  editor.feed(kResize);
  EXPECT_EQ(page.rowText(5), "Q? abcdefghij" + std::string(17, ' '));
  EXPECT_EQ(page.rowText(6), std::string(30, ' '));
  EXPECT_EQ(page.cursorColumn(), 14);

  // A prompt's row cut short of the line's start: the line starts on the next row, and the
  // window scrolls until its end is on it.
  ASSERT_EQ(page.resize(3, 6), 0);
  editor.feed(kResize);
  EXPECT_EQ(page.rowText(2), "Q? ");
  EXPECT_EQ(page.rowText(3), "abc");
  EXPECT_EQ(page.rowText(6), "j  ");
  EXPECT_EQ(page.cursorRow(), 6);
  EXPECT_EQ(page.cursorColumn(), 2);
  EXPECT_EQ(editor.line(), "abcdefghij");
}

}  // namespace
}  // namespace kivron
