// The harness on its own, against /bin/sh and the standard tools: that it reads back what a
// program writes, where the cursor stands, how the program ended, which bytes it sent, what
// it did to the terminal settings, and that keys reach the program byte for byte.
#include "tests/e2e/pty_session.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <string>
#include <vector>

namespace kivron {
namespace {

// Runs the script with /bin/sh on a new pty. The 25 x 80 default matters: the row padding, cursor
// positions and scrolling expected below are worked out for that size.
PtySession shell(const std::string& script, std::vector<std::string> environment = {},
                 int rows = 25, int columns = 80) {
  return PtySession(PtyOptions{.argv = {"/bin/sh", "-c", script},
                               .environment = std::move(environment),
                               .rows = rows,
                               .columns = columns});
}

TEST(PtySession, ReadsTextCursorAndBytesBack) {
  PtySession session = shell("printf 'hello\\n  two  words   '");
  ASSERT_EQ(session.waitExit(), ExitStatus::exited(0));

  EXPECT_EQ(session.row(1), "hello");
  EXPECT_EQ(session.row(2), "  two  words");
  // row() drops trailing blanks while rowRaw() keeps the full width: 12 characters of text plus 68
  // blanks make 80.
  EXPECT_EQ(session.rowRaw(2), "  two  words" + std::string(68, ' '));
  EXPECT_EQ(session.row(3), "");
  // The three trailing spaces don't show in row(2), but they moved the cursor: 12 + 3 characters
  // written leave it at column 16.
  EXPECT_TRUE(session.cursorAt(2, 16)) << session.dump();
  // The pty turned the LF into CR LF on the way (OPOST, ONLCR).
  EXPECT_EQ(session.output(), "hello\r\n  two  words   ");
  // 5 for "hello", 2 for CR LF and 15 for the second line.
  EXPECT_EQ(session.bytesReceived(), 22u);
}

TEST(PtySession, ReportsHowTheChildEnded) {
  struct Case {
    std::vector<std::string> argv;
    ExitStatus expected;
  };
  // An exit code and a death by signal must stay distinct; $$ makes the shell signal itself. A
  // program that can't be started reports 127, as a shell would.
  const Case cases[] = {
      {{"/bin/sh", "-c", "exit 0"}, ExitStatus::exited(0)},
      {{"/bin/sh", "-c", "exit 3"}, ExitStatus::exited(3)},
      {{"/bin/sh", "-c", "kill -TERM $$"}, ExitStatus::signalled(SIGTERM)},
      {{"/no/such/program"}, ExitStatus::exited(127)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.back());
    PtySession session(PtyOptions{.argv = c.argv});
    EXPECT_EQ(session.waitExit(), c.expected);
    // The result is kept, so asking again after the wait gives the same answer.
    EXPECT_EQ(session.status(), c.expected);
  }
}

TEST(PtySession, SignalsItsChildOnRequest) {
  // With exec, sleep takes over the shell's process, so the signal reaches the direct child and no
  // separate sleep is left running.
  PtySession session = shell("printf ready; exec sleep 60");
  ASSERT_TRUE(session.waitFor([&] { return session.row(1) == "ready"; })) << session.dump();
  EXPECT_EQ(session.status(), ExitStatus::running());
  session.kill(SIGTERM);
  EXPECT_EQ(session.waitExit(), ExitStatus::signalled(SIGTERM));
}

TEST(PtySession, TeardownEndsAndCollectsItsChild) {
  pid_t pid = 0;
  {
    PtySession session = shell("printf ready; exec sleep 60");
    ASSERT_TRUE(session.waitFor([&] { return session.row(1) == "ready"; })) << session.dump();
    // Copied out because the session is destroyed at the end of this block.
    pid = session.pid();
  }
  // Killed and collected: not even a zombie is left under that number.
  errno = 0;
  // Signal 0 delivers nothing and only checks that the process exists. A zombie would still be
  // found, so ESRCH shows that the child was waited for.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST(PtySession, DeliversKeyBytesUnchanged) {
  // Raw mode, so the line discipline neither signals, translates nor echoes.
  PtySession session = shell("stty raw -echo; printf ready; head -c 7 | od -An -tx1");
  ASSERT_TRUE(session.waitFor([&] { return session.row(1) == "ready"; })) << session.dump();
  // Exactly the 7 bytes head waits for. "ready" is printed after stty, so none of them can arrive
  // while 0x03 would still raise SIGINT or CR would still turn into LF.
  session.send("\x1b[3~\x03\r\n");
  EXPECT_TRUE(session.waitFor([&] { return session.row(1) == "ready 1b 5b 33 7e 03 0d 0a"; }))
      << session.dump();
}

TEST(PtySession, AnswersTheProgramsQueries) {
  // The cursor position report comes from the emulator through the output callback.
  PtySession session =
      shell("stty raw -echo; printf '\\033[3;7H\\033[6n'; head -c 6 | od -An -tx1");
  // The program moves to row 3, column 7 and asks for the position; the reply is ESC [ 3 ; 7 R,
  // six bytes. od prints from column 7, so six untouched blanks and its own leading space come
  // first.
  EXPECT_TRUE(session.waitFor([&] { return session.row(3) == "       1b 5b 33 3b 37 52"; }))
      << session.dump();
}

TEST(PtySession, ReadsTerminalSettingsBack) {
  {
    SCOPED_TRACE("the settings the program starts with are those stty sees");
    PtySession session = shell("stty -g", {}, 25, 200);  // wide enough for one row
    ASSERT_EQ(session.waitExit(), ExitStatus::exited(0));
    EXPECT_EQ(session.row(1), termiosText(session.initialTermios()));
    EXPECT_EQ(termiosText(session.currentTermios()), termiosText(session.initialTermios()));
  }
  {
    SCOPED_TRACE("the settings a program leaves behind stay readable after it ended");
    PtySession session = shell("stty raw -echo");
    ASSERT_EQ(session.waitExit(), ExitStatus::exited(0));
    const termios left = session.currentTermios();
    EXPECT_NE(termiosText(left), termiosText(session.initialTermios()));
    EXPECT_EQ(left.c_lflag & (ICANON | ECHO | ISIG), 0u);
    // Shows that the flags were not all clear from the start, which would make the check above
    // pass for nothing.
    EXPECT_NE(session.initialTermios().c_lflag & (ICANON | ECHO | ISIG), 0u);
  }
}

TEST(PtySession, ShowsUtf8AndWideCharacters) {
  // The octal escapes are UTF-8 bytes: \303\251 is U+00E9, \344\270\226 is U+4E16.
  PtySession session = shell("printf 'h\\303\\251llo \\344\\270\\226\\347\\225\\214!'");
  ASSERT_EQ(session.waitExit(), ExitStatus::exited(0));
  EXPECT_EQ(session.row(1), "h\xC3\xA9llo \xE4\xB8\x96\xE7\x95\x8C!");
  EXPECT_EQ(session.cell(1, 2).chars[0], 0xE9u);
  EXPECT_EQ(session.cell(1, 7).chars[0], 0x4E16u);
  EXPECT_EQ(session.cell(1, 7).width, 2);
  // The second column of a wide character has no character of its own; libvterm marks it with -1.
  EXPECT_EQ(session.cell(1, 8).chars[0], static_cast<std::uint32_t>(-1));
  // Seven narrow characters and two wide ones fill 7 + 2 * 2 = 11 columns.
  EXPECT_TRUE(session.cursorAt(1, 12)) << session.dump();
}

TEST(PtySession, TracksCursorVisibilityAndShape) {
  struct Case {
    const char* sequences;
    bool visible;
    int shape;
    bool blink;
  };
  // In "CSI n q" the even shapes are steady and the odd ones blink, while 0 returns to the
  // blinking block. The last case changes everything and then undoes it.
  const Case cases[] = {
      {"", true, VTERM_PROP_CURSORSHAPE_BLOCK, true},
      {"\\033[?25l", false, VTERM_PROP_CURSORSHAPE_BLOCK, true},
      {"\\033[4 q", true, VTERM_PROP_CURSORSHAPE_UNDERLINE, false},
      {"\\033[3 q", true, VTERM_PROP_CURSORSHAPE_UNDERLINE, true},
      {"\\033[2 q", true, VTERM_PROP_CURSORSHAPE_BLOCK, false},
      {"\\033[6 q", true, VTERM_PROP_CURSORSHAPE_BAR_LEFT, false},
      {"\\033[?25l\\033[4 q\\033[?25h\\033[0 q", true, VTERM_PROP_CURSORSHAPE_BLOCK, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequences);
    // The sequences become printf's format inside single quotes, so a case must contain neither a
    // quote nor a stray percent sign.
    PtySession session = shell(std::string("printf '") + c.sequences + "'");
    ASSERT_EQ(session.waitExit(), ExitStatus::exited(0));
    EXPECT_EQ(session.cursorVisible(), c.visible);
    EXPECT_EQ(session.cursorShape(), c.shape);
    EXPECT_EQ(session.cursorBlink(), c.blink);
  }
}

TEST(PtySession, SetsUpTerminalAndEnvironment) {
  struct Case {
    std::vector<std::string> environment;
    int rows;
    int columns;
    const char* expected;
  };
  // An entry NAME=value sets or replaces a variable, a bare NAME removes it, and the later of two
  // entries for one name wins.
  const Case cases[] = {
      {{}, 25, 80, "xterm-256color|C.UTF-8|unset|25 80"},
      {{"FOO=bar", "TERM=vt100"}, 30, 100, "vt100|C.UTF-8|bar|30 100"},
      {{"LANG", "FOO=1", "FOO=2"}, 24, 80, "xterm-256color|unset|2|24 80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // ${NAME-unset}, without a colon, falls back only when the variable is missing, so an empty
    // one would show as empty. stty size prints rows before columns.
    PtySession session = shell(
        "printf '%s|%s|%s|%s' \"${TERM-unset}\" \"${LANG-unset}\" \"${FOO-unset}\" "
        "\"$(stty size)\"",
        c.environment, c.rows, c.columns);
    ASSERT_EQ(session.waitExit(), ExitStatus::exited(0));
    EXPECT_EQ(session.rows(), c.rows);
    EXPECT_EQ(session.columns(), c.columns);
    EXPECT_EQ(session.row(1), c.expected);
  }
}

TEST(PtySession, CountsTheBytesOfOneKeystroke) {
  // Each head holds the program until one key arrives, so the output between two keys belongs to
  // the first of them.
  PtySession session = shell(
      "stty raw -echo; printf ready; head -c 1 >/dev/null; printf 'abc\\a\\a'; "
      "head -c 1 >/dev/null; printf de");
  ASSERT_TRUE(session.waitFor([&] { return session.row(1) == "ready"; })) << session.dump();
  // Taken once "ready" is on the screen, so the start-up output is not counted.
  const std::size_t mark = session.bytesReceived();
  session.send("x");
  ASSERT_TRUE(session.waitFor([&] { return session.row(1) == "readyabc"; })) << session.dump();
  // Three letters and two BELs; the BELs count as bytes but leave no trace in the row.
  EXPECT_EQ(session.bytesReceived() - mark, 5u);
  EXPECT_EQ(session.output().substr(mark), "abc\a\a");
  EXPECT_EQ(session.bellCount(), 2);
  session.send("y");
  EXPECT_EQ(session.waitExit(), ExitStatus::exited(0));
  EXPECT_EQ(session.row(1), "readyabcde");
}

TEST(PtySession, KeepsTheRowsThatScrollOffTheTop) {
  // Each number ends with a line feed. The one after 25 pushes "1" off the top, the one after 26
  // pushes "2" off and leaves the cursor on a blank row 25.
  PtySession session = shell("seq 1 26");
  ASSERT_EQ(session.waitExit(), ExitStatus::exited(0));
  EXPECT_EQ(session.scrolledOff(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(session.row(1), "3");
  EXPECT_EQ(session.row(24), "26");
  EXPECT_EQ(session.row(25), "");
  EXPECT_TRUE(session.cursorAt(25, 1)) << session.dump();
}

}  // namespace
}  // namespace kivron
