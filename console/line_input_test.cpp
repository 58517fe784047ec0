/*
 * Checks the splitting of answer lines from a table, then whole questions by the exact rows,
 * columns and bytes they leave behind. The keys are scripted up front, so a question runs to its
 * end without waiting, and the page or the recorded output is inspected afterwards. Terminal
 * stands for a screen with a page of 80 columns and 25 rows; the last test uses a plain screen and
 * an echo instead, as when standard output is redirected.
 */
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "floor/fatal_error.h"
#include "tests/support/recording_sink.h"
#include "tests/support/scripted_keys.h"

namespace kivron {
namespace {

// --- splitting a line into fields ---------------------------------------------------------

struct SplitCase {
  const char* line;
  int fieldCount;
  SplitStatus status;
  // Empty for a refused line, so the comparison also shows that fields cut before the refusal are
  // not handed out.
  std::vector<Text> fields;
};

// clang-format off
const SplitCase kSplitCases[] = {
    // line                            count  status                       fields
    {"PARIS, TEXAS",                  2,  SplitStatus::Accepted,        {"PARIS", "TEXAS"}},
    {"PARIS TEXAS",                   2,  SplitStatus::TooFewFields,    {}},
    {"",                              2,  SplitStatus::TooFewFields,    {}},
    {"",                              1,  SplitStatus::Accepted,        {""}},
    {"A,B,C",                         2,  SplitStatus::TooManyFields,   {}},
    {",",                             2,  SplitStatus::Accepted,        {"", ""}},
    {",TEXAS",                        2,  SplitStatus::Accepted,        {"", "TEXAS"}},
    {"PARIS,",                        2,  SplitStatus::Accepted,        {"PARIS", ""}},
    {"A,,B",                          3,  SplitStatus::Accepted,        {"A", "", "B"}},
    {"A,B",                           1,  SplitStatus::TooManyFields,   {}},
    {"\"A,B\"",                       1,  SplitStatus::Accepted,        {"A,B"}},
    {"  PARIS  ,  TEXAS  ",           2,  SplitStatus::Accepted,        {"PARIS", "TEXAS"}},
    {"\tPARIS\t,\n TEXAS",            2,  SplitStatus::Accepted,        {"PARIS\t", "TEXAS"}},
    {"   ",                           1,  SplitStatus::Accepted,        {""}},
    {"42.5 \t ",                      1,  SplitStatus::Accepted,        {"42.5 \t"}},
    {"\" PARIS, TEXAS \"",            1,  SplitStatus::Accepted,        {" PARIS, TEXAS "}},
    {"  \"PARIS\"  ,  \"TEXAS\" ",    2,  SplitStatus::Accepted,        {"PARIS", "TEXAS"}},
    {"\"\"",                          1,  SplitStatus::Accepted,        {""}},
    {"\"PARIS, TEXAS",                1,  SplitStatus::Accepted,        {"PARIS, TEXAS"}},
    {"\"PARIS, TEXAS",                2,  SplitStatus::TooFewFields,    {}},
    {"\"PARIS\" TEXAS",               1,  SplitStatus::TextAfterQuote,  {}},
    {"\"PARIS\"X, TEXAS",             2,  SplitStatus::TextAfterQuote,  {}},
    {"\"PARIS\"",                     2,  SplitStatus::TooFewFields,    {}},
    {"\"A\",\"B\",",                  2,  SplitStatus::TooManyFields,   {}},
    {"PA\"RIS",                       1,  SplitStatus::Accepted,        {"PA\"RIS"}},
    {"PARIS, \"TEXAS",                2,  SplitStatus::Accepted,        {"PARIS", "TEXAS"}},
};
// clang-format on

TEST(LineInput, SplitFields) {
  for (const SplitCase& c : kSplitCases) {
    // The brackets make blanks at either end of the line visible in a failure message.
    SCOPED_TRACE(std::string("[") + c.line + "] into " + std::to_string(c.fieldCount));
    const SplitResult result = splitFields(c.line, c.fieldCount);
    EXPECT_EQ(static_cast<int>(result.status), static_cast<int>(c.status));
    EXPECT_EQ(result.fields, c.fields);
  }
}

// --- answers on the page ------------------------------------------------------------------

std::string trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// Scripted keys that note where the page's cursor stood when each key was asked for.
class WatchedKeys final : public KeySource {
 public:
  WatchedKeys(TextPage& page, std::string_view bytes) : page_(page), keys_(bytes) {}
  Key waitKey() override {
    // Noted before the key is handed over, so the first entry is the place where the answer
    // starts, with nothing typed yet.
    cursors.push_back({page_.cursorRow(), page_.cursorColumn()});
    return keys_.waitKey();
  }
  // Notes no cursor: asking whether a key waits takes none, and `cursors` keeps one entry for each
  // waitKey call.
  bool keyWaiting() override { return keys_.keyWaiting(); }

  // Row first, then column, both counted from 1.
  std::vector<std::pair<int, int>> cursors;

 private:
  TextPage& page_;
  ScriptedKeys keys_;
};

// The members refer to one another, so their order matters: `page` must come before the screen and
// the keys built on it, and `input` after both. A copy's `input` would still refer to the first
// object's screen and keys. `input` has no echo, since the page itself shows the line.
struct Terminal {
  explicit Terminal(std::string_view typed) : keys(page, typed) {}
  TextPage page{80, 25};
  PageScreen screen{page};
  WatchedKeys keys;
  AnswerInput input{screen, keys};
};

// 41 characters long: on an empty row the answer starts in column 42, and 39 characters of it fit
// before the right edge of 80.
constexpr std::string_view kDestinationPrompt = "Display output to (S)creen or (P)rinter: ";

TEST(LineInput, ARefusedLineIsAnsweredWithRedoFromStart) {
  // The first line has no comma and so gives one field where two are asked; the second is
  // accepted.
  Terminal t("PARIS TEXAS\rPARIS, TEXAS\r");
  t.screen.writeText("ENTER THE NAME OF THE LOCATION");
  t.screen.endLine();
  const std::vector<Text> fields = readTextFields(t.input, "", true, 2);
  EXPECT_EQ(fields, (std::vector<Text>{"PARIS", "TEXAS"}));
  EXPECT_EQ(trimmed(t.page.rowText(1)), "ENTER THE NAME OF THE LOCATION");
  EXPECT_EQ(trimmed(t.page.rowText(2)), "? PARIS TEXAS");
  // Two line ends follow a refused answer: one ends row 2, the other leaves row 3 blank, which
  // puts the message on row 4 and the repeated question on row 5.
  EXPECT_EQ(trimmed(t.page.rowText(3)), "");
  EXPECT_EQ(trimmed(t.page.rowText(4)), "Redo from start");
  EXPECT_EQ(trimmed(t.page.rowText(5)), "? PARIS, TEXAS");
  EXPECT_EQ(trimmed(t.page.rowText(6)), "");
  EXPECT_EQ(t.screen.cursorRow(), 6);
  EXPECT_EQ(t.screen.cursorColumn(), 1);
}

TEST(LineInput, TheSitePromptIsAQuestionMarkAtTheStartOfTheRow) {
  Terminal t("42.5\r");
  t.screen.writeText("ENTER ANTENNA LATITUDE");
  t.screen.endLine();
  EXPECT_EQ(readTextFields(t.input, "", true, 1), (std::vector<Text>{"42.5"}));
  // Compared untrimmed: 6 characters and 74 spaces make up the whole row of 80, so a stray
  // character further right would show.
  EXPECT_EQ(t.page.rowText(2), "? 42.5" + std::string(74, ' '));
  ASSERT_FALSE(t.keys.cursors.empty());
  // The question mark and its space take columns 1 and 2, so the first key is awaited in column 3.
  EXPECT_EQ(t.keys.cursors.front(), (std::pair<int, int>{2, 3}));
}

// The welcome page fills rows 1 to 23; the destination prompt stands on row 24, with the
// cursor right after it, and Enter scrolls the window. The label row stays blank.
TEST(LineInput, TheDestinationAnswerOnAFullPage) {
  Terminal t("p\r");
  for (int row = 1; row <= 23; ++row) {
    t.screen.writeText("welcome " + std::to_string(row));
    t.screen.endLine();
  }
  EXPECT_EQ(readTextFields(t.input, kDestinationPrompt, false, 1), (std::vector<Text>{"p"}));
  ASSERT_FALSE(t.keys.cursors.empty());
  EXPECT_EQ(t.keys.cursors.front(), (std::pair<int, int>{24, 42}));
  // Enter on row 24 moves the text up by one row: "welcome 1" is gone, the question goes from row
  // 24 to row 23, and row 24 is free for the cursor.
  EXPECT_EQ(trimmed(t.page.rowText(1)), "welcome 2");
  EXPECT_EQ(trimmed(t.page.rowText(23)), std::string(kDestinationPrompt) + "p");
  EXPECT_EQ(trimmed(t.page.rowText(24)), "");
  EXPECT_EQ(trimmed(t.page.rowText(25)), "");
  EXPECT_EQ(t.screen.cursorRow(), 24);
  EXPECT_EQ(t.screen.cursorColumn(), 1);
}

TEST(LineInput, ALineEndingAtTheRightEdgeLeavesAnEmptyRowBelowIt) {
  // The 2 characters of "? " and these 78 fill the row of 80 exactly. The cursor then stands on
  // row 2 at Enter, and the line end takes it to row 3, where "next" is written.
  Terminal t(std::string(78, 'x') + "\r");
  readTextFields(t.input, "", true, 1);
  t.screen.writeText("next");
  EXPECT_EQ(t.page.rowText(1), "? " + std::string(78, 'x'));
  EXPECT_EQ(trimmed(t.page.rowText(2)), "");
  EXPECT_EQ(trimmed(t.page.rowText(3)), "next");
}

TEST(LineInput, APromptThatFillsTheRowPutsTheLineOnTheNext) {
  Terminal t("x\r");
  // The 78 dashes and "? " fill row 1, so the place of the answer must be row 2, column 1, and
  // Enter leads to row 3.
  readTextFields(t.input, std::string(78, '-'), true, 1);
  EXPECT_EQ(t.page.rowText(1), std::string(78, '-') + "? ");
  EXPECT_EQ(trimmed(t.page.rowText(2)), "x");
  EXPECT_EQ(t.screen.cursorRow(), 3);
}

// The line end goes below the row on which the cursor stood at Enter, even when the line
// goes on below that row.
TEST(LineInput, EnterEndsTheRowOfTheCursor) {
  // 100 characters from column 3 end on row 2; Home takes the cursor back to row 1.
  Terminal t(std::string(100, 'y') + "\x0b\r");
  readTextFields(t.input, "", true, 1);
  // Row 1 takes 78 of the 100 characters, from column 3 to 80, which leaves 22 for row 2. They
  // stay there although the cursor ends up at the start of that row.
  EXPECT_EQ(trimmed(t.page.rowText(2)), std::string(22, 'y'));
  EXPECT_EQ(t.screen.cursorRow(), 2);
  EXPECT_EQ(t.screen.cursorColumn(), 1);
}

TEST(LineInput, TheBreakKeyEndsTheQuestionAtTheEndOfTheLine) {
  Terminal t("abc\x0b\x03");  // abc, Ctrl-K (Home), Ctrl-C
  EXPECT_THROW(readTextFields(t.input, kDestinationPrompt, false, 1), BreakKey);
  EXPECT_EQ(t.screen.cursorRow(), 1);
  // Home had taken the cursor back to column 42; the break must bring it to the end of the line,
  // 41 characters of prompt and 3 typed, so column 45. The page's own cursor has to agree with the
  // screen's.
  EXPECT_EQ(t.screen.cursorColumn(), 45);
  EXPECT_EQ(t.page.cursorColumn(), 45);
}

TEST(LineInput, InputEndingBeforeEnterIsInputPastEndOfFile) {
  Terminal t("abc");
  try {
    // The script runs out after "abc" with no Enter, so the call must not return; FAIL is reached
    // if it does.
    readTextFields(t.input, "", true, 1);
    FAIL() << "no failure raised";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number, ErrorNumber::InputPastEndOfFile);
    EXPECT_EQ(error.point, FailingPoint::AnswerInput);
  }
}

// --- standard output redirected -------------------------------------------------------------

class CountingEcho final : public LineEcho {
 public:
  // Copied into a string, since the view need not outlive the call. Each call replaces the text
  // before it, so `last` ends as the line in its final form.
  void show(std::string_view line, int, CursorShape) override { last = std::string(line); }
  void finish() override { ++finished; }
  void beep() override {}
  std::string last;
  int finished = 0;
};

TEST(LineInput, WithOutputRedirectedTheFinishedLineGoesToTheScreenChannel) {
  struct Case {
    const char* name;
    std::string typed;
    int lines;  // lines typed, each finished on the echo
    std::string output;
  };
  // In the first case "P,S" has a comma too many for one field, so the prompt is written twice,
  // with an empty line before the message. In the second, 41 characters of prompt and 39 of the
  // answer make 80, and the other 11 go on the next line.
  const Case cases[] = {
      {"a refused line and a good one", "P,S\rP\r", 2,
       std::string(kDestinationPrompt) + "P,S\n\nRedo from start\n" +
           std::string(kDestinationPrompt) + "P\n"},
      // Column rules without the fitting rule: the line wraps at 80.
      {"a line longer than the row", std::string(50, 'z') + "\r", 1,
       std::string(kDestinationPrompt) + std::string(39, 'z') + "\n" + std::string(11, 'z') + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink out;
    PlainScreen screen(out);
    ScriptedKeys keys(c.typed);
    CountingEcho echo;
    AnswerInput input{screen, keys, &echo};
    const std::vector<Text> fields = readTextFields(input, kDestinationPrompt, false, 1);
    EXPECT_EQ(out.bytes(), c.output);
    // Holds because the accepted answers have no quotes and no blanks at their ends, so the field
    // equals the line as typed.
    EXPECT_EQ(echo.last, fields[0]);
    // A refused line is finished on the echo as well, hence 2 in the first case.
    EXPECT_EQ(echo.finished, c.lines);
  }
}

}  // namespace
}  // namespace kivron
