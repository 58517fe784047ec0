// The answer line on the terminal while standard output goes to a file: laid out over the rows
// as the page lays out its own answer line, the whole answer still there after Enter, and laid
// out again when the window takes a new width.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>

#include "tests/e2e/pty_session.h"

namespace kivron {
namespace {

std::string letters(std::size_t count, char first) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char>(first + i % 26);
  return text;
}

class EchoE2e : public testing::Test {
 protected:
  PtySession start(int columns) {
    return PtySession(
        PtyOptions{.argv = {"/bin/sh", "-c", "exec \"$0\" > \"$1\"", KIVRON_BINARY, listing_},
                   .rows = 25,
                   .columns = columns});
  }
  ~EchoE2e() override { std::remove(listing_.c_str()); }

  const std::string listing_ = testing::TempDir() + "kivron_echo_e2e_listing.txt";
};

bool waitsAt(const PtySession& session, int row, int column) {
  return session.cursorAt(row, column) && session.cursorVisible();
}

// The first question's empty line is shown: the terminal is in raw mode by then, and keys
// typed are the program's.
bool firstLineShown(const PtySession& session) {
  return session.output().find("\x1b[K") != std::string::npos && waitsAt(session, 1, 1);
}

// On 40 columns a row holds 39 characters: a 57-character answer takes 39 and 18, and stays
// whole after Enter, the cursor on the row below it, reached by one CR LF.
TEST_F(EchoE2e, ALongAnswerGoesOnOverTheRowsAndStaysWhole) {
  PtySession session = start(40);
  ASSERT_TRUE(session.waitFor([&] { return firstLineShown(session); })) << session.dump();
  const std::string answer = letters(57, 'a');
  for (char c : answer) session.send(std::string(1, c));
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(1) == answer.substr(0, 39) && session.row(2) == answer.substr(39) &&
           waitsAt(session, 2, 19);
  })) << session.dump();
  session.send("\x1b[D\x1b[D\x1b[D");  // the cursor back inside the second row
  ASSERT_TRUE(session.waitFor([&] { return waitsAt(session, 2, 16); })) << session.dump();
  std::size_t mark = session.bytesReceived();
  session.send("\r");
  // The next question's empty line waits on the row below the answer.
  ASSERT_TRUE(session.waitFor([&] { return waitsAt(session, 3, 1); })) << session.dump();
  EXPECT_EQ(session.row(1), answer.substr(0, 39));
  EXPECT_EQ(session.row(2), answer.substr(39));
  EXPECT_EQ(session.output().find("\r\r"), std::string::npos) << escaped(session.output());
  EXPECT_EQ(session.output().substr(mark, 7), "\x1b[0 q\r\n") << escaped(session.output());
  session.kill(SIGTERM);
  session.waitExit();
}

// The window narrowed and widened while an answer is typed: the answer is laid out again for
// each width from its first row, and nothing of the old layout stays below it.
TEST_F(EchoE2e, ANewWidthLaysTheAnswerOutAgain) {
  PtySession session = start(80);
  ASSERT_TRUE(session.waitFor([&] { return firstLineShown(session); })) << session.dump();
  session.send("S\r");
  ASSERT_TRUE(session.waitFor([&] { return waitsAt(session, 2, 1); })) << session.dump();
  const std::string answer = letters(30, 'A');
  session.send(answer);
  ASSERT_TRUE(session.waitFor([&] { return session.row(2) == answer && waitsAt(session, 2, 31); }))
      << session.dump();

  session.resize(25, 20);
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(2) == answer.substr(0, 19) && session.row(3) == answer.substr(19) &&
           waitsAt(session, 3, 12);
  })) << session.dump();
  session.resize(25, 80);
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(2) == answer && session.row(3).empty() && waitsAt(session, 2, 31);
  })) << session.dump();
  // Typing goes on at the new width.
  session.send("x");
  ASSERT_TRUE(session.waitFor([&] { return session.row(2) == answer + "x"; })) << session.dump();
  EXPECT_EQ(session.row(1), "S");
  session.kill(SIGTERM);
  session.waitExit();
}

}  // namespace
}  // namespace kivron
