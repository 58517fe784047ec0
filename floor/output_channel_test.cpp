#include "floor/output_channel.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/recording_sink.h"

namespace kivron {
namespace {

std::string trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// A channel operation in a table row.
struct Step {
  enum Kind { Text, Number, Masked, Tab, End } kind;
  std::string text;
  int column = 0;
};

void apply(OutputChannel& channel, const Step& step) {
  switch (step.kind) {
    case Step::Text:
      channel.writeText(step.text);
      break;
    case Step::Number:
      channel.writeNumber(step.text);
      break;
    case Step::Masked:
      channel.writeMasked(step.text);
      break;
    case Step::Tab:
      channel.tabTo(step.column);
      break;
    case Step::End:
      channel.endLine();
      break;
  }
}

struct LayoutCase {
  const char* name;
  int startPosition;  // characters written before the step, as one text
  Step step;
  // The text after the step; "@" stands for the characters written before it.
  const char* screenText;   // redirected screen text, LF line ends
  const char* printerText;  // printer bytes
};

// The fitting rule and tabulation are the same on both channels; only the line ends differ.
const LayoutCase kLayoutCases[] = {
    {"tab from 12 to 31 writes 18 blanks",
     12,
     {Step::Tab, "", 31},
     "@                  ",
     "@                  "},
    {"tab to the column already reached writes nothing", 30, {Step::Tab, "", 31}, "@", "@"},
    {"tab to a passed column ends the line",
     35,
     {Step::Tab, "", 31},
     "@\n                              ",
     "@\r\n                              "},
    {"tab to 1 at the start writes nothing", 0, {Step::Tab, "", 1}, "", ""},
    {"tab to 0 is tab to 1", 0, {Step::Tab, "", 0}, "", ""},
    {"tab to 81 is tab to 1", 0, {Step::Tab, "", 81}, "", ""},
    {"tab to 83 is tab to 3", 0, {Step::Tab, "", 83}, "  ", "  "},
    {"a number is written with its trailing blank",
     0,
     {Step::Number, " 93.5", 0},
     " 93.5 ",
     " 93.5 "},
    {"a number that does not fit starts a new line",
     75,
     {Step::Number, " 93.5", 0},
     "@\n 93.5 ",
     "@\r\n 93.5 "},
    {"a number that just fits stays", 74, {Step::Number, " 93.5", 0}, "@ 93.5 ", "@ 93.5 \r\n"},
    {"a text that does not fit starts a new line",
     75,
     {Step::Text, "0123456789", 0},
     "@\n0123456789",
     "@\r\n0123456789"},
    {"an empty text never ends a line", 80, {Step::Text, "", 0}, "@", "@\r\n"},
    {"a masked field is never moved, it wraps",
     78,
     {Step::Masked, "50.8", 0},
     "@50\n.8",
     "@50\r\n.8"},
    {"a line end after 80 characters", 80, {Step::End, "", 0}, "@\n", "@\r\n\r\n"},
};

TEST(OutputChannel, FittingAndTabulationOnBothChannels) {
  for (const LayoutCase& c : kLayoutCases) {
    SCOPED_TRACE(c.name);
    RecordingSink screenOut;
    PlainScreen screen(screenOut);
    RecordingSink printerOut;
    PrinterChannel printer(printerOut);
    const std::string start(static_cast<std::size_t>(c.startPosition), 'x');
    screen.writeText(start);
    printer.writeText(start);
    apply(screen, c.step);
    apply(printer, c.step);
    auto expand = [&](std::string text) {
      if (!text.empty() && text[0] == '@') text.replace(0, 1, start);
      return text;
    };
    EXPECT_EQ(screenOut.bytes(), expand(c.screenText));
    EXPECT_EQ(printerOut.bytes(), expand(c.printerText));
  }
}

TEST(OutputChannel, LongTextFillsTheLineAndContinues) {
  RecordingSink out;
  PlainScreen screen(out);
  screen.writeText(std::string(85, 'a'));
  EXPECT_EQ(out.bytes(), std::string(80, 'a') + "\n" + std::string(5, 'a'));
  EXPECT_EQ(screen.position(), 5);
}

TEST(PrinterChannel, ByteStreamWithWrapAndLineEnds) {
  RecordingSink out;
  PrinterChannel printer(out);
  printer.writeText("\f");
  printer.endLine();
  EXPECT_EQ(out.bytes(), "\f\r\n");
  EXPECT_EQ(printer.position(), 0);
  printer.writeText(std::string(81, 'b'));
  EXPECT_EQ(out.bytes(), "\f\r\n" + std::string(80, 'b') + "\r\nb");
  EXPECT_EQ(printer.position(), 1);
  // A carriage return in a text is always followed by a line feed; a backspace takes one off.
  printer.writeText("c\rd\be");
  EXPECT_EQ(out.bytes().substr(out.bytes().size() - 6), "c\r\nd\be");
  EXPECT_EQ(printer.position(), 1);
  // One device write per byte, so a failure is met at the byte that causes it.
  EXPECT_EQ(out.writeCount(), static_cast<int>(out.bytes().size()));
}

class ScreenPageTest : public ::testing::Test {
 protected:
  TextPage page{80, 25};
  PageScreen screen{page};
  std::string row(int n) { return trimmed(page.rowText(n)); }
};

TEST_F(ScreenPageTest, PendingWrapAtColumn81) {
  screen.writeText(std::string(80, 'a'));
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 81);
  screen.endLine();  // just moves to the next line: no empty row
  screen.writeText("b");
  EXPECT_EQ(row(2), "b");
  screen.endLine();
  screen.writeText(std::string(81, 'c'));
  EXPECT_EQ(row(3), std::string(80, 'c'));
  EXPECT_EQ(row(4), "c");
  EXPECT_EQ(screen.cursorColumn(), 2);
}

TEST_F(ScreenPageTest, LineEndOnRow24ScrollsTheWindowAndLeavesRow25) {
  page.setLabelRowShown(true);
  const std::string labels = page.rowText(25);
  for (int i = 1; i <= 24; ++i) {
    screen.writeText("line " + std::to_string(i));
    if (i < 24) screen.endLine();
  }
  EXPECT_EQ(row(24), "line 24");
  screen.endLine();
  EXPECT_EQ(row(1), "line 2");
  EXPECT_EQ(row(23), "line 24");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(page.rowText(25), labels);
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(ScreenPageTest, ClearScreenBlanksAndHomes) {
  screen.writeText("something");
  screen.endLine();
  screen.clearScreen();
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(page.cursorRow(), 1);
  EXPECT_EQ(page.cursorColumn(), 1);
}

// A page written since its clear: a text longer than some widths, numbers, tabulations, an
// answer whose cursor stood inside it at Enter, a report written through, and the text
// cleared away before it, which no size brings back.
void writeSomePage(PageScreen& screen) {
  screen.writeText("gone with the clear");
  screen.endLine();
  screen.clearScreen();
  screen.writeText("A TITLE THAT IS LONGER THAN TWENTY COLUMNS");
  screen.endLine();
  for (int i = 0; i < 6; ++i) {
    screen.writeNumber(std::to_string(100 + i));
    screen.tabTo(12 * (i + 1));
    screen.writeMasked("#");
  }
  screen.endLine();
  screen.writeText("? ");
  const ScreenChannel::AnswerPlace place = screen.answerPlace();
  // As an editor leaves it (the long answers that wrap are typed on a terminal in the end-to-
  // end tests).
  const std::string answer = "xxxxx";
  for (int i = 0; i < 5; ++i) place.page.put(place.row, place.column + i, 'x');
  screen.answerFinished(answer, 4, place.row, place.column + 4, false);
  screen.endLine();
  writeTeletype(screen, "*Break*\r\nHit any key");
}

// At a new size the page shows what a page of that size shows when the same is written on
// it, however many sizes it went through, and the size it started at brings back its text.
TEST(PageScreenSizes, ANewSizeLaysThePageOutAsIfWrittenAtIt) {
  TextPage page(80, 25);
  PageScreen screen(page);
  writeSomePage(screen);
  for (const auto& [columns, rows] :
       {std::pair{20, 6}, std::pair{13, 30}, std::pair{80, 25}, std::pair{100, 24}}) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    screen.takeSize(columns, rows);
    TextPage fresh(columns, rows);
    PageScreen freshScreen(fresh);
    writeSomePage(freshScreen);
    for (int row = 1; row <= rows; ++row) EXPECT_EQ(page.rowText(row), fresh.rowText(row)) << row;
    EXPECT_EQ(screen.cursorRow(), freshScreen.cursorRow());
    EXPECT_EQ(screen.cursorColumn(), freshScreen.cursorColumn());
    EXPECT_EQ(page.cursorRow(), fresh.cursorRow());
    EXPECT_EQ(page.cursorColumn(), fresh.cursorColumn());
  }
}

TEST(TextPage, LabelRowShowsKeyNumbersInEightColumnFields) {
  TextPage page(80, 25);
  page.setLabelRowShown(true);
  std::string expected(80, ' ');
  for (int key = 1; key <= 9; ++key)
    expected[static_cast<std::size_t>(key - 1) * 8] = static_cast<char>('0' + key);
  expected[72] = '1';
  expected[73] = '0';
  EXPECT_EQ(page.rowText(25), expected);
  page.clearScreen();
  EXPECT_EQ(page.rowText(25), expected);  // written again while it is on
  page.setLabelRowShown(false);
  EXPECT_EQ(page.rowText(25), std::string(80, ' '));
}

}  // namespace
}  // namespace kivron
