// What the program sends to the terminal beyond the page itself, byte for byte: the hand-back
// moves the cursor once, resets no attribute it never set, and a page that is cleared next
// gets no line feed before its clear.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/e2e/pty_session.h"

namespace kivron {
namespace {

const std::string kHandBackEnd = "\x1b[0 q\x1b[?25h";

bool awaitsKeyAt(const PtySession& session, int row, int column) {
  return session.cursorAt(row, column) && session.cursorVisible() &&
         session.cursorShape() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(FrugalBytesE2e, TheHandBackMovesOnceAndResetsNoAttribute) {
  struct Case {
    const char* what;
    std::string keys;
    std::string handBack;  // what follows the page's last byte
    int row;               // where the shell goes on
  };
  const Case cases[] = {
      {"below the prompt", "", "\x1b[r\x1b[25H" + kHandBackEnd, 25},
      {"the label row shown: erased, and the cursor is already at its start", "\x14",
       "\x1b[r\x1b[25H\x1b[2K" + kHandBackEnd, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession session(PtyOptions{.argv = {KIVRON_BINARY}});
    ASSERT_TRUE(session.waitFor([&] { return awaitsKeyAt(session, 24, 42); })) << session.dump();
    if (!c.keys.empty()) {
      session.send(c.keys);
      ASSERT_TRUE(session.waitFor([&] { return session.row(25).rfind('1', 0) == 0; }))
          << session.dump();
    }
    session.kill(SIGTERM);
    EXPECT_EQ(session.waitExit(), ExitStatus::signalled(SIGTERM));
    EXPECT_TRUE(endsWith(session.output(), c.handBack)) << escaped(session.output());
    EXPECT_EQ(session.output().find("\x1b[0m"), std::string::npos) << "no attribute was set";
    EXPECT_TRUE(session.cursorAt(c.row, 1)) << session.dump();
    EXPECT_EQ(session.row(25), "");
  }
}

// The destination answered on the window's last row: its line end would scroll the window
// just before the location page clears it; it is not sent.
TEST(FrugalBytesE2e, NoLineFeedBeforeTheLocationPagesClear) {
  PtySession session(PtyOptions{.argv = {KIVRON_BINARY}});
  ASSERT_TRUE(session.waitFor([&] { return awaitsKeyAt(session, 24, 42); })) << session.dump();
  session.send("S");
  ASSERT_TRUE(session.waitFor([&] { return awaitsKeyAt(session, 24, 43); })) << session.dump();
  const std::size_t mark = session.bytesReceived();
  session.send("\r");
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(1) == "ENTER THE NAME OF THE LOCATION" && awaitsKeyAt(session, 7, 3);
  })) << session.dump();
  const std::string page = session.output().substr(mark);
  const std::size_t clear = page.find("\x1b[2J");
  ASSERT_NE(clear, std::string::npos) << escaped(page);
  EXPECT_EQ(page.substr(0, clear), "\x1b[?25l") << escaped(page);
  session.kill(SIGTERM);
  session.waitExit();
}

}  // namespace
}  // namespace kivron
