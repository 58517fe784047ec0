// The start of a run as a user sees it on an 80 x 25 terminal: the welcome page, the
// destination question and what its answers do (the printer opened or not, a malformed answer
// asked again), and the terminal given back when the run is ended at that question.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/pty_session.h"

namespace kivron {
namespace {

// Lines 1 to 23 of the welcome page, blanks included (line 14 ends in one blank, line 19
// in eight). On the screen a trailing blank looks like any blank cell, so the rows are
// compared as whole 80-column rows.
const std::vector<std::string> kWelcomePage = {
    "               WELCOME TO THE SATELLITE DISH POSITIONING PROGRAM",
    "",
    "                          Version 3.0      August 21, 1993",
    "",
    "This program will compute the exact angles to all the North American",
    "satellites using your longitude and latitude. Each location on the earth's",
    "surface has a unique longitude and latitude. The longitude is measured in",
    "the East and West direction, and the latitude is the North and South",
    "location. These two numbers are measured in degrees, minutes, and seconds.",
    "To obtain them look at a map such as a road map and see if you see a set of",
    "small numbers around the outside edge of the map. An airport or surveying",
    "company within 10 to 20 miles of your location can also give you the numbers.",
    "When you run this program, put your location numbers in using the degrees and",
    "tenths of a degree. Since the numbers are in degrees and minutes you will ",
    "need to approximate the minutes into tenths of a degree. In other words if",
    "the longitude is 76 degrees, 30 minutes, the program variable would be 76.5.",
    "If it were 45 minutes you would use 76.75 degrees. As you know, there are 60",
    "minutes to a degree. The chart will give you the angles (azimuth & elevation)",
    "to each satellite. Use your compass and angle finder to pin point the        ",
    "satellite arc where you live using these numbers. The two satellites that",
    "carry Tessaroviacast are identified with an * next to the name. They are G-3",
    "(Galaxy 3) for C-band and G-4 (Galaxy 4) for the Ku-Band.",
    "",
};

const std::string kDestinationPrompt = "Display output to (S)creen or (P)rinter: ";
constexpr int kPromptEnd = 42;  // the column right after the 41-character prompt

std::string padded(const std::string& text) {
  return text + std::string(80 - text.size(), ' ');
}

PtySession startProgram(std::vector<std::string> environment = {}) {
  return PtySession(PtyOptions{.argv = {KIVRON_BINARY}, .environment = std::move(environment)});
}

// The whole screen as expected, row 1 first, each row padded to 80 columns.
using Screen = std::vector<std::string>;

Screen welcomeScreen() {
  Screen screen;
  for (const std::string& line : kWelcomePage) screen.push_back(padded(line));
  screen.push_back(padded(kDestinationPrompt));
  screen.push_back(padded(""));
  return screen;
}

bool screenIs(const PtySession& session, const Screen& expected) {
  for (int row = 1; row <= session.rows(); ++row) {
    if (session.rowRaw(row) != expected[row - 1]) return false;
  }
  return true;
}

// The line editor waits for a key: cursor visible, underline for overwrite mode.
bool awaitsKeyAt(const PtySession& session, int row, int column) {
  return session.cursorAt(row, column) && session.cursorVisible() &&
         session.cursorShape() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
}

// Waits for the complete screen with the editor waiting at (row, column); on failure
// names every row that differs and gives false.
[[nodiscard]] bool expectScreen(PtySession& session, const Screen& expected, int row, int column) {
  const bool reached = session.waitFor(
      [&] { return screenIs(session, expected) && awaitsKeyAt(session, row, column); });
  if (reached) return true;
  for (int r = 1; r <= session.rows(); ++r) {
    EXPECT_EQ(session.rowRaw(r), expected[r - 1]) << "row " << r;
  }
  EXPECT_TRUE(awaitsKeyAt(session, row, column))
      << "the editor should wait at row " << row << ", column " << column;
  ADD_FAILURE() << session.dump();
  return false;
}

bool placeNamePageWaits(const PtySession& session) {
  return session.row(1) == "ENTER THE NAME OF THE LOCATION" && session.row(2).empty() &&
         session.row(3) == "EXAMPLE:     PARIS, TEXAS" && session.row(4).empty() &&
         session.row(5) == "(don't forget the comma)" && session.row(6).empty() &&
         session.row(7) == "?" && awaitsKeyAt(session, 7, 3);
}

// The row that holds exactly `text` (trailing blanks aside), or 0.
int findRow(const PtySession& session, const std::string& text) {
  for (int row = 1; row <= session.rows(); ++row) {
    if (session.row(row) == text) return row;
  }
  return 0;
}

// Showing the cursor was the last thing done to its visibility.
bool cursorShownLast(const std::string& output) {
  const std::size_t shown = output.rfind("\x1b[?25h");
  const std::size_t hidden = output.rfind("\x1b[?25l");
  return shown != std::string::npos && (hidden == std::string::npos || hidden < shown);
}

class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kivron-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(WelcomeE2e, PageAndDestinationQuestionFillTheScreen) {
  PtySession session = startProgram();
  EXPECT_TRUE(expectScreen(session, welcomeScreen(), 24, kPromptEnd));
  EXPECT_EQ(session.bellCount(), 0);
}

TEST(WelcomeE2e, OnlyTheAnswerPOpensThePrinter) {
  struct Case {
    const char* keys;
    bool printer;
  };
  const Case cases[] = {
      {"P\r", true},         //
      {"p\r", true},         //
      {" p \r", true},       // blanks around an unquoted answer are dropped
      {"S\r", false},        //
      {"PRINTER\r", false},  //
      {"x\r", false},        //
      {"\r", false},         // the empty answer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "keys \"" << c.keys << "\"");
    TempDirectory directory;
    const std::filesystem::path printer = directory.path() / "printer";
    PtySession session = startProgram({"KIVRON_PRINTER=" + printer.string()});
    ASSERT_TRUE(expectScreen(session, welcomeScreen(), 24, kPromptEnd));
    session.send(c.keys);
    // The form feed line goes out before the place name is asked for.
    EXPECT_TRUE(session.waitFor([&] { return placeNamePageWaits(session); })) << session.dump();
    if (c.printer) {
      EXPECT_EQ(fileBytes(printer), "\x0c\r\n");
    } else {
      EXPECT_FALSE(std::filesystem::exists(printer));
    }
    session.kill(SIGTERM);
    EXPECT_EQ(session.waitExit(), ExitStatus::signalled(SIGTERM));
    // Nothing more reaches the printer when the run ends.
    EXPECT_EQ(std::filesystem::exists(printer), c.printer);
    if (c.printer) {
      EXPECT_EQ(fileBytes(printer), "\x0c\r\n");
    }
  }
}

TEST(WelcomeE2e, MalformedAnswerIsAskedAgainBelowIt) {
  TempDirectory directory;
  const std::filesystem::path printer = directory.path() / "printer";
  PtySession session = startProgram({"KIVRON_PRINTER=" + printer.string()});
  ASSERT_TRUE(expectScreen(session, welcomeScreen(), 24, kPromptEnd));
  session.send("P,S\r");

  // Three line ends on the last row of the text window: the page moves up three rows, the
  // label row stays blank, and the page is not written again.
  Screen expected(kWelcomePage.begin() + 3, kWelcomePage.end());
  for (std::string& line : expected) line = padded(line);
  expected.push_back(padded(kDestinationPrompt + "P,S"));
  expected.push_back(padded(""));
  expected.push_back(padded("Redo from start"));
  expected.push_back(padded(kDestinationPrompt));
  expected.push_back(padded(""));
  ASSERT_TRUE(expectScreen(session, expected, 24, kPromptEnd));
  EXPECT_FALSE(std::filesystem::exists(printer));

  // The question asked again is answered like the first one.
  session.send("p\r");
  EXPECT_TRUE(session.waitFor([&] { return placeNamePageWaits(session); })) << session.dump();
  EXPECT_EQ(fileBytes(printer), "\x0c\r\n");
}

TEST(WelcomeE2e, TerminateSignalGivesTheTerminalBack) {
  PtySession session = startProgram();
  const std::string before = termiosText(session.initialTermios());
  ASSERT_TRUE(expectScreen(session, welcomeScreen(), 24, kPromptEnd));
  // Raw mode while the question waits, so that giving the settings back is not trivially true.
  EXPECT_EQ(session.currentTermios().c_lflag & (ICANON | ECHO | ISIG), 0u);

  session.kill(SIGTERM);
  EXPECT_EQ(session.waitExit(), ExitStatus::signalled(SIGTERM));
  EXPECT_EQ(termiosText(session.currentTermios()), before);
  EXPECT_TRUE(session.cursorVisible());
  EXPECT_TRUE(cursorShownLast(session.output()));
  EXPECT_EQ(session.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  // No alternate screen: the page stays, and the cursor goes to the start of the row below
  // the prompt, where the shell goes on.
  EXPECT_EQ(session.rowRaw(1), padded(kWelcomePage[0]));
  EXPECT_EQ(session.rowRaw(24), padded(kDestinationPrompt));
  EXPECT_TRUE(session.cursorAt(25, 1)) << session.dump();
}

TEST(WelcomeE2e, BreakAndKeyGiveTheTerminalBack) {
  PtySession session = startProgram();
  const std::string before = termiosText(session.initialTermios());
  ASSERT_TRUE(expectScreen(session, welcomeScreen(), 24, kPromptEnd));
  session.send("\x03");

  const std::string breakLine = kDestinationPrompt + "*Break*";
  const std::string keyPrompt = "Hit any key to return to system";
  // "*Break*" right after the (empty) answer, the key prompt on the next row, the cursor after it.
  const auto keyWaitShown = [&] {
    const int row = findRow(session, breakLine);
    return row > 0 && row < session.rows() && session.row(row + 1) == keyPrompt &&
           session.cursorAt(row + 1, static_cast<int>(keyPrompt.size()) + 1);
  };
  ASSERT_TRUE(session.waitFor(keyWaitShown)) << session.dump();

  // The program drops every key that comes within its short pause before the wait, and that
  // pause cannot be seen from outside; so a key is sent again until one is taken.
  for (int attempt = 0; attempt < 25 && session.status() == ExitStatus::running(); ++attempt) {
    session.send("x");
    session.waitExit(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(session.waitExit(), ExitStatus::exited(130));

  // The key is followed by a line end.
  const int row = findRow(session, breakLine);
  ASSERT_GT(row, 0) << session.dump();
  ASSERT_LT(row, session.rows()) << session.dump();
  EXPECT_EQ(session.row(row + 1), keyPrompt);
  EXPECT_TRUE(session.cursorAt(row + 2, 1)) << session.dump();
  EXPECT_EQ(termiosText(session.currentTermios()), before);
  EXPECT_TRUE(session.cursorVisible());
  EXPECT_TRUE(cursorShownLast(session.output()));
  EXPECT_EQ(session.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
}

}  // namespace
}  // namespace kivron
