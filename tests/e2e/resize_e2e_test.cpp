// A window shrunk and grown again never loses the page's text: after each resize, at the
// welcome page and at each question with part of an answer typed, the screen is the screen of
// a run started at that size with the same keys typed, cell for cell, the cursor included.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"

namespace kivron {
namespace {

struct Size {
  int rows;
  int columns;
};

// The keys that bring a run to each question, with part of its answer typed.
struct Question {
  const char* name;
  std::string keys;
};
const Question kQuestions[] = {
    {"the destination, at the welcome page", ""},
    {"the destination, an answer begun", "S"},
    {"the location", "S\rPARIS, TE"},
    {"the latitude", "S\rPARIS, TEXAS\r33.7"},
    {"the longitude", "S\rPARIS, TEXAS\r33.7\r95"},
    {"the key wait after a break", "S\rPARIS, TEXAS\r33\x03"},
};

// The screen as a user sees it: every row, every column, and where the cursor stands.
struct Screen {
  std::vector<std::string> rows;
  int cursorRow = 0;
  int cursorColumn = 0;
  bool cursorVisible = false;

  bool operator==(const Screen&) const = default;
};

Screen screenOf(const PtySession& session) {
  Screen screen;
  for (int row = 1; row <= session.rows(); ++row) screen.rows.push_back(session.rowRaw(row));
  screen.cursorRow = session.cursorRow();
  screen.cursorColumn = session.cursorColumn();
  screen.cursorVisible = session.cursorVisible();
  return screen;
}

std::string describe(const Screen& screen) {
  std::string text;
  for (std::size_t i = 0; i < screen.rows.size(); ++i) {
    text += std::to_string(i + 1) + " |" + screen.rows[i] + "|\n";
  }
  return text + "cursor at " + std::to_string(screen.cursorRow) + ", " +
         std::to_string(screen.cursorColumn) + (screen.cursorVisible ? ", visible" : ", hidden");
}

// Waits until the program has answered everything sent: output has come, the cursor is shown
// at a key wait, and nothing more comes for a moment.
void settle(PtySession& session, std::size_t since) {
  ASSERT_TRUE(session.waitFor([&] {
    return session.bytesReceived() > since && session.cursorVisible();
  })) << session.dump();
  std::size_t before = 0;
  do {
    before = session.bytesReceived();
    session.waitFor([] { return false; }, std::chrono::milliseconds(100));
  } while (before != session.bytesReceived());
}

// Sends `keys` and waits for the program to have taken them all.
void type(PtySession& session, const std::string& keys) {
  const std::size_t mark = session.bytesReceived();
  if (keys.empty()) return;
  session.send(keys);
  settle(session, mark);
}

PtySession startAt(Size size) {
  return PtySession(
      PtyOptions{.argv = {KIVRON_BINARY}, .rows = size.rows, .columns = size.columns});
}

// The screen of a run started at `size` with `keys` typed.
Screen screenOfRunStartedAt(Size size, const std::string& keys) {
  PtySession session = startAt(size);
  settle(session, 0);
  type(session, keys);
  Screen screen = screenOf(session);
  session.kill(SIGTERM);
  session.waitExit();
  return screen;
}

void checkResizes(const std::vector<Size>& sizes) {
  for (const Question& question : kQuestions) {
    SCOPED_TRACE(question.name);
    PtySession session = startAt(Size{25, 80});
    settle(session, 0);
    type(session, question.keys);
    for (const Size& size : sizes) {
      SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
      const Screen expected = screenOfRunStartedAt(size, question.keys);
      session.resize(size.rows, size.columns);
      EXPECT_TRUE(session.waitFor([&] { return screenOf(session) == expected; }))
          << "expected:\n"
          << describe(expected) << "\nshown:\n"
          << session.dump();
    }
    EXPECT_EQ(session.status(), ExitStatus::running());
    session.kill(SIGTERM);
    session.waitExit();
  }
}

TEST(ResizeE2e, ShrunkAndGrownAgainToAShorterWindow) {
  checkResizes({{20, 60}, {24, 80}});
}

TEST(ResizeE2e, ShrunkFarAndGrownBackToTheStartSize) {
  checkResizes({{10, 30}, {25, 80}});
}

TEST(ResizeE2e, GrownBeyondTheStartSizeAndBack) {
  checkResizes({{30, 100}, {25, 80}, {24, 40}});
}

}  // namespace
}  // namespace kivron
