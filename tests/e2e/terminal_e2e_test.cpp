// The terminal as people have it: windows that are resized while the program runs, terminals
// shorter than 25 rows, output piped to another program, input from a pipe, Esc pressed twice,
// and the terminal handed back on every way out (a stop included) with the shell's row below
// the last text. Each screen is checked cell by cell against the page the program keeps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"

namespace kivron {
namespace {

const std::string kDestinationPrompt = "Display output to (S)creen or (P)rinter: ";
const std::string kKeyPrompt = "Hit any key to return to system";

// The screen of a whole run on an untouched 80 x 25 terminal, row by row: the welcome page is
// its first 23 rows, the destination question the 24th.
std::vector<std::string> goldenScreen() {
  std::ifstream file(std::string(KIVRON_SOURCE_DIR) + "/tests/golden/paris_texas_screen.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::string fitted(std::string text, int columns) {
  text.resize(static_cast<std::size_t>(columns), ' ');
  return text;
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

PtySession startProgram(int rows = 25, int columns = 80, std::vector<std::string> argv = {}) {
  if (argv.empty()) argv = {KIVRON_BINARY};
  return PtySession(PtyOptions{.argv = std::move(argv), .rows = rows, .columns = columns});
}

// Every row of the screen is the row expected (trailing blanks count), and the cursor is at
// (row, column), visible.
bool screenIs(const PtySession& session, const std::vector<std::string>& expected, int row,
              int column) {
  if (static_cast<int>(expected.size()) != session.rows()) return false;
  for (int r = 1; r <= session.rows(); ++r) {
    if (session.rowRaw(r) != fitted(expected[static_cast<std::size_t>(r - 1)], session.columns())) {
      return false;
    }
  }
  return session.cursorAt(row, column) && session.cursorVisible();
}

// The welcome page and the destination question as the page keeps them after resizes: rows
// `first` to `first + count - 1` of the untouched screen (counted from 1) on rows 1 to
// `count`, each cut at `cutAt` columns, then blank rows up to `rows`.
std::vector<std::string> welcomeRows(int first, int count, int cutAt, int rows) {
  const std::vector<std::string> golden = goldenScreen();
  std::vector<std::string> screen;
  for (int r = first; r < first + count; ++r) {
    std::string line = golden[static_cast<std::size_t>(r - 1)];
    if (r == 24) line = kDestinationPrompt;  // the golden row holds the answer "S" too
    screen.push_back(trimmed(line.substr(0, static_cast<std::size_t>(cutAt))));
  }
  screen.resize(static_cast<std::size_t>(rows));
  return screen;
}

// The program has drawn its page for `rows` rows since byte `mark`: its window, set again.
bool redrawnFor(const PtySession& session, std::size_t mark, int rows) {
  return session.output().find("\x1b[1;" + std::to_string(rows) + "r", mark) != std::string::npos;
}

bool rawMode(const PtySession& session) {
  const termios now = session.currentTermios();
  return (now.c_lflag & (ICANON | ECHO | ISIG)) == 0;
}

// --- resizes --------------------------------------------------------------------------------

// The last `count` rows of the screen, trailing blanks removed.
std::vector<std::string> lastRows(const PtySession& session, int count) {
  std::vector<std::string> rows;
  for (int row = session.rows() - count + 1; row <= session.rows(); ++row) {
    rows.push_back(session.row(row));
  }
  return rows;
}

// Shrinking to 60 x 20 and growing to 100 x 30 while an answer is typed: the page is laid out
// again for each size, as a run started at it lays it out (resize_e2e_test.cpp compares every
// cell with such a run), the answer is laid out again from the end of its prompt, and the next
// question follows the new width.
TEST(TerminalE2e, AResizeAtAQuestionShowsThePageForTheNewSize) {
  PtySession session = startProgram();
  const std::string answer(25, 'x');
  ASSERT_TRUE(session.waitFor([&] {
    return screenIs(session, welcomeRows(1, 24, 80, 25), 24, 42);
  })) << session.dump();
  session.send(answer);
  std::vector<std::string> typed = welcomeRows(1, 24, 80, 25);
  typed[23] = kDestinationPrompt + answer;
  ASSERT_TRUE(session.waitFor([&] { return screenIs(session, typed, 24, 67); })) << session.dump();

  // 60 x 20, no labels: the window has all 20 rows; the welcome page's last line fits in 60
  // columns, the prompt takes 19 of the answer's characters on its row and 6 go below.
  std::size_t mark = session.bytesReceived();
  session.resize(20, 60);
  const std::vector<std::string> shrunk = {
      "(Galaxy 3) for C-band and G-4 (Galaxy 4) for the Ku-Band.", "",
      kDestinationPrompt + answer.substr(0, 19), answer.substr(19)};
  ASSERT_TRUE(session.waitFor([&] {
    return redrawnFor(session, mark, 20) && lastRows(session, 4) == shrunk &&
           session.cursorAt(20, 7);
  })) << session.dump();

  // 100 x 30: the whole welcome page is back, as at start, and the answer on one row.
  mark = session.bytesReceived();
  session.resize(30, 100);
  std::vector<std::string> grown = typed;
  grown.resize(30);
  ASSERT_TRUE(session.waitFor([&] {
    return redrawnFor(session, mark, 29) && screenIs(session, grown, 24, 67);
  })) << session.dump();

  // Esc (alone, so that it is no Alt) empties the answer; the next question comes below it
  // at the new width.
  session.send("\x1b");
  ASSERT_TRUE(session.waitFor([&] { return session.cursorAt(24, 42); })) << session.dump();
  session.send("S\r");
  std::vector<std::string> next = {"ENTER THE NAME OF THE LOCATION",
                                   "",
                                   "EXAMPLE:     PARIS, TEXAS",
                                   "",
                                   "(don't forget the comma)",
                                   "",
                                   "?"};
  next.resize(30);
  ASSERT_TRUE(session.waitFor([&] { return screenIs(session, next, 7, 3); })) << session.dump();
}

// The key wait after a report: a resize lays the page out again for the new size, the report
// included, the wait goes on, and the key ends the run with the shell's row below the last
// text.
TEST(TerminalE2e, AResizeAtTheKeyWaitAfterAReport) {
  PtySession session = startProgram();
  ASSERT_TRUE(session.waitFor([&] { return session.cursorAt(24, 42); })) << session.dump();
  session.send("\x03");
  std::vector<std::string> report = welcomeRows(1, 24, 80, 25);
  report.erase(report.begin());  // the key prompt's line end scrolled the window
  report[22] = kDestinationPrompt + "*Break*";
  report[23] = kKeyPrompt;
  report.push_back("");
  ASSERT_TRUE(session.waitFor([&] { return screenIs(session, report, 24, 32); })) << session.dump();

  const std::vector<std::string> bottom = {"", kDestinationPrompt + "*Break*", kKeyPrompt};
  for (const std::pair<int, int>& size : {std::pair{20, 60}, std::pair{22, 70}}) {
    const int rows = size.first;
    const int columns = size.second;
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    const std::size_t mark = session.bytesReceived();
    session.resize(rows, columns);
    ASSERT_TRUE(session.waitFor([&] {
      return redrawnFor(session, mark, rows) && lastRows(session, 3) == bottom &&
             session.cursorAt(rows, 32);
    })) << session.dump();
  }

  // The key that ends the wait may fall into the pause before it; sent until it is taken.
  for (int attempt = 0; attempt < 25 && session.status() == ExitStatus::running(); ++attempt) {
    session.send("x");
    session.waitExit(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(session.waitExit(), ExitStatus::exited(130));
  EXPECT_TRUE(session.cursorAt(22, 1)) << session.dump();
  EXPECT_EQ(session.row(21), kKeyPrompt);
}

// The window shrinks while the listing is being written: whenever the size is taken, no row
// of the listing is overwritten, every row shows the listing as written for one of the two
// widths, and the shell's row comes below the listing's last line.
TEST(TerminalE2e, AResizeDuringTheListingNeverOverwritesIt) {
  const std::string answers = "S\rPARIS, TEXAS\r33.7\r95.5";
  // The rows of the listing at 60 columns, from a run on a 60-column terminal.
  std::set<std::string> narrowRows;
  {
    PtySession narrow = startProgram(20, 60);
    ASSERT_TRUE(narrow.waitFor([&] { return narrow.row(20) == trimmed(kDestinationPrompt); }))
        << narrow.dump();
    narrow.send(answers + "\r");
    EXPECT_EQ(narrow.waitExit(), ExitStatus::exited(0));
    for (const std::string& row : narrow.scrolledOff()) narrowRows.insert(row);
    for (int row = 1; row <= narrow.rows(); ++row) narrowRows.insert(narrow.row(row));
  }
  std::set<std::string> wideRows;  // the untouched screen's rows, cut at 60 columns
  for (const std::string& line : goldenScreen()) wideRows.insert(trimmed(line.substr(0, 60)));

  PtySession session = startProgram();
  ASSERT_TRUE(session.waitFor([&] { return session.cursorAt(24, 42); })) << session.dump();
  session.send(answers);
  ASSERT_TRUE(session.waitFor([&] { return session.row(2) == "? 95.5"; })) << session.dump();
  session.send("\r");
  session.resize(20, 60);
  EXPECT_EQ(session.waitExit(), ExitStatus::exited(0));

  const int shellRow = session.cursorRow();
  EXPECT_EQ(session.cursorColumn(), 1);
  for (int row = shellRow; row <= session.rows(); ++row) {
    EXPECT_EQ(session.row(row), "") << "row " << row << " below the shell's\n" << session.dump();
  }
  ASSERT_GT(shellRow, 1) << session.dump();
  const std::string last = session.row(shellRow - 1);
  const std::string lastAbove = shellRow > 2 ? session.row(shellRow - 2) : "";
  EXPECT_TRUE(last.rfind("AURORA 1", 0) == 0 || lastAbove.rfind("AURORA 1", 0) == 0)
      << session.dump();
  for (int row = 1; row < shellRow; ++row) {
    const std::string text = session.row(row);
    EXPECT_TRUE(wideRows.count(text) || narrowRows.count(text))
        << "row " << row << " \"" << text << "\" is no row of the listing\n"
        << session.dump();
  }
}

// --- short terminals ------------------------------------------------------------------------

// On 80 x 24 the window has every row while the labels are off: the whole welcome page and
// the question stand on rows 1 to 24. Ctrl-T takes the last row (the window scrolls by one,
// the cursor being there) and gives it back.
TEST(TerminalE2e, On80By24TheWholeWelcomePageStaysAndCtrlTLendsTheLastRow) {
  PtySession session = startProgram(24, 80);
  const std::vector<std::string> welcome = welcomeRows(1, 24, 80, 24);
  ASSERT_TRUE(session.waitFor([&] { return screenIs(session, welcome, 24, 42); }))
      << session.dump();
  EXPECT_TRUE(session.scrolledOff().empty());

  session.send("\x14");
  std::vector<std::string> labelled = welcomeRows(2, 23, 80, 23);
  labelled.push_back("1       2       3       4       5       6       7       8       9       10");
  ASSERT_TRUE(session.waitFor([&] { return screenIs(session, labelled, 23, 42); }))
      << session.dump();

  session.send("\x14");
  std::vector<std::string> back = welcomeRows(2, 23, 80, 24);
  ASSERT_TRUE(session.waitFor([&] { return screenIs(session, back, 23, 42); })) << session.dump();
  // The window has the last row again: the answer "S" and its line end do not scroll it.
  session.send("S");
  back[22] = kDestinationPrompt + "S";
  ASSERT_TRUE(session.waitFor([&] { return screenIs(session, back, 23, 43); })) << session.dump();
}

// --- the hand-back --------------------------------------------------------------------------

// The label row is erased at the end of a run and when a signal ends it; the shell's row is
// below the last text.
TEST(TerminalE2e, TheLabelRowGoesAtTheEnd) {
  PtySession session = startProgram();
  ASSERT_TRUE(session.waitFor([&] { return session.cursorAt(24, 42); })) << session.dump();
  session.send("\x14S\rPARIS, TEXAS\r33.7\r95.5\r");
  EXPECT_EQ(session.waitExit(), ExitStatus::exited(0));
  EXPECT_EQ(session.row(25), "") << session.dump();
  EXPECT_TRUE(session.cursorAt(24, 1)) << session.dump();
  EXPECT_EQ(session.row(23).rfind("AURORA 1", 0), 0u) << session.dump();
}

// A stop that does not happen: the program, as the leader of its own session, is an orphaned
// process group, and the kernel discards SIGTSTP. The terminal is taken back at once: raw
// mode, the page and its labels drawn again, and the answer goes on.
TEST(TerminalE2e, AStopInAnOrphanedGroupTakesTheTerminalBackAtOnce) {
  PtySession session = startProgram();
  ASSERT_TRUE(session.waitFor([&] { return session.cursorAt(24, 42); })) << session.dump();
  session.send("\x14S");
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(24) == kDestinationPrompt + "S" &&
           session.row(25).rfind("1       2", 0) == 0 && session.cursorAt(24, 43);
  })) << session.dump();
  const std::size_t before = session.bytesReceived();
  session.kill(SIGTSTP);
  ASSERT_TRUE(session.waitFor([&] {
    // The hand-back erased the labels; the redraw brought them back.
    return session.bytesReceived() > before && rawMode(session) &&
           session.row(25).rfind("1       2", 0) == 0 && session.cursorAt(24, 43) &&
           session.cursorVisible();
  })) << session.dump();
  session.send(
      "\x7f"
      "P");
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(24) == kDestinationPrompt + "P" && session.cursorAt(24, 43);
  })) << session.dump();
  EXPECT_EQ(session.status(), ExitStatus::running());
}

// --- pipes and redirected input -------------------------------------------------------------

// With standard output piped to tee or head, the terminal keeps its output settings (another
// process writes to it): the text on the screen starts every line at column 1.
TEST(TerminalE2e, APipeLeavesTheTerminalsOutputSettingsAlone) {
  const std::string binary = KIVRON_BINARY;
  const std::string file =
      (std::filesystem::temp_directory_path() / ("kivron-tee-" + std::to_string(getpid())))
          .string();
  struct Case {
    const char* what;
    std::string command;
    bool answered;  // the program runs on and is answered; else head ends the pipe
  };
  const std::vector<Case> cases = {
      {"| tee", "'" + binary + "' | tee '" + file + "'", true},
      {"| head", "'" + binary + "' | head -5", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession session = startProgram(25, 80, {"/bin/sh", "-c", c.command});
    const std::vector<std::string> golden = goldenScreen();
    // Written by tee or head, each line starts at column 1: no staircase.
    ASSERT_TRUE(session.waitFor([&] {
      // The echo of the answer line shows the page's cursor: underline in overwrite mode.
      return session.row(1) == trimmed(golden[0]) && session.row(5) == trimmed(golden[4]) &&
             rawMode(session) && session.cursorShape() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
    })) << session.dump();
    // While the program waits for a key: raw input, the output settings as they were.
    const tcflag_t output = OPOST | ONLCR;
    EXPECT_EQ(session.currentTermios().c_oflag & output, session.initialTermios().c_oflag & output);
    EXPECT_NE(session.currentTermios().c_oflag & output, 0u);
    // The answers (after head has ended, the first write fails and the run ends).
    session.send("S\rPARIS, TEXAS\r33.7\r95.5\r");
    EXPECT_EQ(session.waitExit().kind, ExitStatus::Kind::Exited);
    if (!c.answered) {
      for (int row = 1; row <= 5; ++row) EXPECT_EQ(session.row(row), trimmed(golden[row - 1]));
    }
    EXPECT_EQ(termiosText(session.currentTermios()), termiosText(session.initialTermios()));
  }
  std::filesystem::remove(file);
}

// Answers from a pipe, the page on the terminal: keys typed meanwhile are not echoed into the
// page, and are dropped at the end rather than left for the shell.
TEST(TerminalE2e, RedirectedInputKeepsTypedKeysOffThePageAndFromTheShell) {
  const std::string fifo =
      (std::filesystem::temp_directory_path() / ("kivron-in-" + std::to_string(getpid()))).string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The shell opens the FIFO for the program's input; the test writes to it.
  PtySession session = startProgram(
      25, 80, {"/bin/sh", "-c", "exec '" + std::string(KIVRON_BINARY) + "' < '" + fifo + "'"});
  const int writer = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(24) == trimmed(kDestinationPrompt) &&
           (session.currentTermios().c_lflag & ECHO) == 0;
  })) << session.dump();
  session.send("typed");
  ASSERT_EQ(::write(writer, "S\n", 2), 2);
  ASSERT_TRUE(session.waitFor([&] { return session.row(7) == "?"; })) << session.dump();
  EXPECT_EQ(session.row(1), "ENTER THE NAME OF THE LOCATION");
  for (int row = 1; row <= session.rows(); ++row) {
    EXPECT_EQ(session.row(row).find("typed"), std::string::npos) << session.dump();
  }
  ::close(writer);  // the answers end: the program reports it and ends
  EXPECT_EQ(session.waitExit().kind, ExitStatus::Kind::Exited);
  EXPECT_EQ(session.pendingInput(), 0) << "the typed keys were left for the shell";
  EXPECT_EQ(termiosText(session.currentTermios()), termiosText(session.initialTermios()));
  std::filesystem::remove(fifo);
}

// --- Esc ------------------------------------------------------------------------------------

// Esc pressed twice within the wait is two Esc keys: the line is emptied.
TEST(TerminalE2e, EscEscEmptiesTheLine) {
  PtySession session = startProgram();
  ASSERT_TRUE(session.waitFor([&] { return session.cursorAt(24, 42); })) << session.dump();
  session.send("ABC");
  ASSERT_TRUE(session.waitFor([&] { return session.cursorAt(24, 45); })) << session.dump();
  session.send("\x1b\x1b");
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(24) == trimmed(kDestinationPrompt) && session.cursorAt(24, 42);
  })) << session.dump();
}

}  // namespace
}  // namespace kivron
