// How a run ends other than normally, on an 80 x 25 terminal: the run-time error report and
// the key wait after it, the break key at a question and during the listing, and the
// terminating signals; after each, the terminal has its settings back and a visible cursor.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/pty_session.h"

namespace kivron {
namespace {

const std::string kKeyPrompt = "Hit any key to return to system";
const std::string kHome = "\x1b[H";
const std::string kLeft = "\x1b[D";
const std::string kIns = "\x1b[2~";

// The bytes with every escape sequence (CSI up to its final byte, or ESC and one byte) left out.
std::string withoutEscapeSequences(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') {
      out += bytes[i];
      continue;
    }
    if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7e)) ++i;
    } else {
      ++i;
    }
  }
  return out;
}

PtySession startProgram(std::vector<std::string> environment = {}) {
  return PtySession(PtyOptions{.argv = {KIVRON_BINARY}, .environment = std::move(environment)});
}

bool awaitsKeyAt(const PtySession& session, int row, int column) {
  return session.cursorAt(row, column) && session.cursorVisible() &&
         session.cursorShape() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
}

[[nodiscard]] bool reachDestinationQuestion(PtySession& session) {
  const bool reached = session.waitFor([&] {
    return session.row(24) == "Display output to (S)creen or (P)rinter:" &&
           awaitsKeyAt(session, 24, 42);
  });
  if (!reached) ADD_FAILURE() << "no destination question\n" << session.dump();
  return reached;
}

// Screen chosen, the example place name given: the latitude page waits on row 2.
[[nodiscard]] bool reachLatitudeQuestion(PtySession& session) {
  if (!reachDestinationQuestion(session)) return false;
  session.send("S\r");
  session.send("PARIS, TEXAS\r");
  const bool reached = session.waitFor([&] {
    return session.row(1) == "ENTER ANTENNA LATITUDE" && session.row(2) == "?" &&
           awaitsKeyAt(session, 2, 3);
  });
  if (!reached) ADD_FAILURE() << "no latitude page\n" << session.dump();
  return reached;
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The row that holds exactly `text` (trailing blanks aside), or 0.
int findRow(const PtySession& session, const std::string& text) {
  for (int row = 1; row <= session.rows(); ++row) {
    if (session.row(row) == text) return row;
  }
  return 0;
}

// The program drops every key that comes within its short pause before the key wait, and that
// pause cannot be seen from outside; so a key is sent again until one is taken.
ExitStatus pressKeysUntilExit(PtySession& session) {
  for (int attempt = 0; attempt < 25 && session.status() == ExitStatus::running(); ++attempt) {
    session.send("x");
    session.waitExit(std::chrono::milliseconds(200));
  }
  return session.waitExit();
}

// Settings as before the run, a visible cursor of the default shape.
void expectTerminalGivenBack(const PtySession& session, const std::string& settingsBefore) {
  EXPECT_EQ(termiosText(session.currentTermios()), settingsBefore);
  EXPECT_TRUE(session.cursorVisible());
  EXPECT_EQ(session.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  const std::size_t shown = session.output().rfind("\x1b[?25h");
  const std::size_t hidden = session.output().rfind("\x1b[?25l");
  EXPECT_TRUE(shown != std::string::npos && (hidden == std::string::npos || hidden < shown))
      << "showing the cursor should be the last word on its visibility";
}

// --- run-time error reports ---------------------------------------------------------------

struct RunTimeError {
  const char* what;
  std::vector<std::string> environment;
  std::string keys;       // sent once the destination question waits
  std::string answerRow;  // the row of the answer that failed
  std::string report;     // the report line
};

std::vector<RunTimeError> runTimeErrors() {
  return {
      {"a latitude beyond every double",
       {},
       "S\rPARIS, TEXAS\r1E400\r",
       "? 1E400",
       "Overflow in module KIVRON   at address 1F3A:0128"},
      {"a latitude beyond every single",
       {},
       "S\rPARIS, TEXAS\r1E39\r",
       "? 1E39",
       "Overflow in module KIVRON   at address 1F3A:0134"},
      {"a type mark that does not fit the number",
       {},
       "S\rPARIS, TEXAS\r45.5%\r",
       "? 45.5%",
       "Type mismatch in module KIVRON   at address 1F3A:0128"},
      {"a longitude beyond every double",
       {},
       "S\rPARIS, TEXAS\r45\r1E400\r",
       "? 1E400",
       "Overflow in module KIVRON   at address 1F3A:01A6"},
      {"a printer that is out of paper",
       {"KIVRON_PRINTER=/dev/full"},
       "P\r",
       "Display output to (S)creen or (P)rinter: P",
       "Out of paper in module KIVRON   at address 1F3A:0F1E"},
      {"a printer in a folder that does not exist",
       {"KIVRON_PRINTER=/nonexistent-kivron-folder/printer"},
       "P\r",
       "Display output to (S)creen or (P)rinter: P",
       "Device unavailable in module KIVRON   at address 1F3A:0F1E"},
  };
}

// The answer row, an empty row, the report, an empty row, the key prompt, one below the
// other; `reportRow` tells where the report stands.
bool reportShown(const PtySession& session, const RunTimeError& error, int& reportRow) {
  reportRow = findRow(session, error.report);
  const int r = reportRow;
  return r > 2 && r + 2 <= 24 && session.row(r - 2) == error.answerRow &&
         session.row(r - 1).empty() && session.row(r + 1).empty() &&
         session.row(r + 2) == kKeyPrompt;
}

TEST(FailureE2e, RunTimeErrorIsReportedBelowTheAnswerAndWaitsForAKey) {
  for (const RunTimeError& error : runTimeErrors()) {
    SCOPED_TRACE(error.what);
    PtySession session = startProgram(error.environment);
    const std::string before = termiosText(session.initialTermios());
    ASSERT_TRUE(reachDestinationQuestion(session));
    session.send(error.keys);

    // The key wait: the cursor right after the key prompt.
    int reportRow = 0;
    ASSERT_TRUE(session.waitFor([&] {
      return reportShown(session, error, reportRow) &&
             session.cursorAt(reportRow + 2, static_cast<int>(kKeyPrompt.size()) + 1);
    })) << session.dump();
    EXPECT_EQ(session.status(), ExitStatus::running());

    // The key is not echoed; a line end follows it.
    EXPECT_EQ(pressKeysUntilExit(session), ExitStatus::exited(1));
    ASSERT_TRUE(reportShown(session, error, reportRow)) << session.dump();
    EXPECT_TRUE(session.cursorAt(reportRow + 3, 1)) << session.dump();
    EXPECT_TRUE(session.row(reportRow + 3).empty());
    expectTerminalGivenBack(session, before);
  }
}

// Answers from a file, the screen on the terminal: the input ends in the middle of the place
// name. The characters read last, still waiting to be placed together, are shown; the end of
// the input finishes that line as Enter would, the name without a comma is refused, and the
// end of the input is reported at the new prompt. There is no key wait, since the input is
// not the keyboard. Regression: the end of the file polled as a key waiting, so the last
// characters were held back and never shown.
TEST(FailureE2e, InputThatEndsEarlyShowsEveryCharacterReadBeforeTheReport) {
  const std::string answers = testing::TempDir() + "kivron_early_end_answers.txt";
  {
    std::FILE* file = std::fopen(answers.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("S\nPARIS TEXAS IS A TOWN", file);
    std::fclose(file);
  }
  PtySession session(PtyOptions{
      .argv = {"/bin/sh", "-c", std::string("exec \"$0\" < \"$1\""), KIVRON_BINARY, answers}});
  EXPECT_EQ(session.waitExit(), ExitStatus::exited(1));
  EXPECT_EQ(session.row(7), "? PARIS TEXAS IS A TOWN") << session.dump();
  EXPECT_EQ(session.row(9), "Redo from start") << session.dump();
  EXPECT_EQ(session.row(10), "?") << session.dump();
  EXPECT_EQ(session.row(11), "Input past end of file in module KIVRON   at address 1F3A:0052")
      << session.dump();
  EXPECT_EQ(session.output().find(kKeyPrompt), std::string::npos);
  std::remove(answers.c_str());
}

// The report and the key prompt are meant to reach the terminal as the plain characters of
// their lines with CR LF line ends, written one after the other:
//   CR LF, text, " in ", "module ", "KIVRON  ", " at address ", XXXX:XXXX, CR LF,
//   CR LF, "Hit any key to return to system", and after the key CR LF;
// after a break, "*Break*" right after the answer, CR LF and the key prompt. Regression: the
// report once went through the mirrored text page, so each blank between the words became a
// cursor position sequence and each line end a cursor position, and the bytes of the report
// line never appeared as such.
TEST(FailureE2e, ReportIsSentAsCursorJumpsInsteadOfItsCharactersAndCrLf) {
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    std::string keys;
    std::string block;  // what must stand in the byte log as it is, before the key
  };
  std::vector<Case> cases;
  for (const RunTimeError& error : runTimeErrors()) {
    cases.push_back({error.what, error.environment, error.keys,
                     "\r\n" + error.report + "\r\n\r\n" + kKeyPrompt});
  }
  cases.push_back({"the break key", {}, "S\rPARIS, TEXAS\r45\x03", "*Break*\r\n" + kKeyPrompt});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession session = startProgram(c.environment);
    ASSERT_TRUE(reachDestinationQuestion(session));
    const std::size_t mark = session.bytesReceived();
    session.send(c.keys);
    ASSERT_TRUE(session.waitFor([&] { return findRow(session, kKeyPrompt) > 0; }))
        << session.dump();
    const ExitStatus status = pressKeysUntilExit(session);
    EXPECT_NE(status, ExitStatus::running());

    const std::string_view sent = std::string_view(session.output()).substr(mark);
    const std::size_t at = sent.find(c.block);
    // The end of the log is enough to show what came instead.
    const std::string_view tail = sent.substr(sent.size() > 360 ? sent.size() - 360 : 0);
    EXPECT_NE(at, std::string_view::npos) << "expected \"" << escaped(c.block)
                                          << "\" in the bytes ending \"" << escaped(tail) << "\"";
    if (at == std::string_view::npos) continue;
    // After the key: one line end, and nothing else but the sequences that give the terminal
    // back.
    EXPECT_EQ(withoutEscapeSequences(sent.substr(at + c.block.size())), "\r\n")
        << escaped(sent.substr(at + c.block.size()));
  }
}

// --- the break key ------------------------------------------------------------------------

TEST(FailureE2e, BreakStandsRightAfterTheTypedAnswer) {
  const std::string wide(80, '4');  // 78 characters on the "? " row, 2 on the next
  struct Case {
    const char* what;
    std::string typed;  // shown before the break key goes
    std::string keys;   // sent after it is shown, before the break key
    int breakRow;       // the row of "*Break*"
    std::string breakLine;
  };
  const Case cases[] = {
      {"cursor at the end", "45", "", 2, "? 45*Break*"},
      {"cursor at the start", "45", kHome, 2, "? 45*Break*"},
      {"cursor inside, insert mode", "45", kLeft + kIns, 2, "? 45*Break*"},
      {"empty answer", "", "", 2, "? *Break*"},
      {"a line over two rows, cursor on the first", wide, kHome, 3, "44*Break*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession session = startProgram();
    const std::string before = termiosText(session.initialTermios());
    ASSERT_TRUE(reachLatitudeQuestion(session));
    session.send(c.typed);
    ASSERT_TRUE(session.waitFor([&] {
      return trimmed(session.rowRaw(2) + session.row(3)) == trimmed("? " + c.typed);
    })) << session.dump();
    session.send(c.keys);
    session.send("\x03");

    const int column = static_cast<int>(kKeyPrompt.size()) + 1;
    ASSERT_TRUE(session.waitFor([&] {
      return session.row(c.breakRow) == c.breakLine && session.row(c.breakRow + 1) == kKeyPrompt &&
             session.cursorAt(c.breakRow + 1, column);
    })) << session.dump();

    EXPECT_EQ(pressKeysUntilExit(session), ExitStatus::exited(130));
    EXPECT_EQ(session.row(c.breakRow), c.breakLine);
    EXPECT_EQ(session.row(c.breakRow + 1), kKeyPrompt);
    EXPECT_TRUE(session.cursorAt(c.breakRow + 2, 1)) << session.dump();
    EXPECT_EQ(session.row(1), "ENTER ANTENNA LATITUDE");
    expectTerminalGivenBack(session, before);
  }
}

// The listing reads no keys, so a break typed while it is written is never seen: the same
// screen as without it, the normal end.
TEST(FailureE2e, BreakDuringTheListingChangesNothing) {
  struct Run {
    std::vector<std::string> screen;
    std::vector<std::string> scrolledOff;
    int cursorRow = 0;
    int cursorColumn = 0;
  };
  const auto run = [](const std::string& lastKeys, Run& result) {
    PtySession session = startProgram();
    const std::string before = termiosText(session.initialTermios());
    ASSERT_TRUE(reachLatitudeQuestion(session));
    session.send("33.7\r");
    ASSERT_TRUE(session.waitFor([&] {
      return session.row(1) == "ENTER ANTENNA LONGITUDE" && awaitsKeyAt(session, 2, 3);
    })) << session.dump();
    // One write, so that the break bytes are waiting before the Enter is read.
    session.send(lastKeys);
    EXPECT_EQ(session.waitExit(), ExitStatus::exited(0)) << session.dump();
    for (int row = 1; row <= session.rows(); ++row) result.screen.push_back(session.rowRaw(row));
    result.scrolledOff = session.scrolledOff();
    result.cursorRow = session.cursorRow();
    result.cursorColumn = session.cursorColumn();
    EXPECT_EQ(session.output().find("*Break*"), std::string::npos);
    EXPECT_EQ(session.output().find(kKeyPrompt), std::string::npos);
    expectTerminalGivenBack(session, before);
  };

  Run plain;
  run("95.5\r", plain);
  Run broken;
  run("95.5\r\x03\x03\x03", broken);
  if (HasFatalFailure()) return;

  // A whole listing: its last row above the cursor.
  EXPECT_EQ(plain.screen[22].substr(0, 16), "AURORA 1        ");
  EXPECT_EQ(broken.screen, plain.screen);
  EXPECT_EQ(broken.scrolledOff, plain.scrolledOff);
  EXPECT_EQ(broken.cursorRow, 24);
  EXPECT_EQ(broken.cursorColumn, 1);
}

// --- terminating signals ------------------------------------------------------------------

TEST(FailureE2e, TerminatingSignalGivesTheTerminalBack) {
  struct Case {
    const char* what;
    int signal;
    bool atKeyWait;  // during the key wait after a break rather than at a question
  };
  const Case cases[] = {
      {"SIGTERM at a question", SIGTERM, false},      {"SIGHUP at a question", SIGHUP, false},
      {"SIGTERM during the key wait", SIGTERM, true}, {"SIGHUP during the key wait", SIGHUP, true},
      {"SIGQUIT at a question", SIGQUIT, false},      {"SIGUSR1 at a question", SIGUSR1, false},
      {"SIGALRM at a question", SIGALRM, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession session = startProgram();
    const std::string before = termiosText(session.initialTermios());
    ASSERT_TRUE(reachLatitudeQuestion(session));
    // Insert mode (block cursor) and the label row on, so that there is something to undo.
    session.send("45" + kIns + "\x14");
    ASSERT_TRUE(session.waitFor([&] {
      return session.row(2) == "? 45" && session.row(25).substr(0, 9) == "1       2" &&
             session.cursorAt(2, 5) && session.cursorVisible() &&
             session.cursorShape() == VTERM_PROP_CURSORSHAPE_BLOCK;
    })) << session.dump();
    int row = 2;
    int column = 5;
    if (c.atKeyWait) {
      session.send("\x03");
      ASSERT_TRUE(session.waitFor([&] {
        return session.row(2) == "? 45*Break*" && session.row(3) == kKeyPrompt &&
               session.cursorAt(3, static_cast<int>(kKeyPrompt.size()) + 1);
      })) << session.dump();
      row = 3;
      column = static_cast<int>(kKeyPrompt.size()) + 1;
    }
    // Raw mode while the program waits, so that giving the settings back is not trivially true.
    EXPECT_EQ(session.currentTermios().c_lflag & (ICANON | ECHO | ISIG), 0u);

    session.kill(c.signal);
    EXPECT_EQ(session.waitExit(), ExitStatus::signalled(c.signal));
    expectTerminalGivenBack(session, before);
    // The screen keeps what it showed, the label row erased; the cursor stands at the start
    // of the row below the last text, so the shell's message is not glued to the answer.
    (void)column;
    EXPECT_TRUE(session.cursorAt(row + 1, 1)) << session.dump();
    EXPECT_EQ(session.row(2), c.atKeyWait ? "? 45*Break*" : "? 45");
    EXPECT_EQ(session.row(25), "") << session.dump();
  }
}

}  // namespace
}  // namespace kivron
