// The progress line of a sites batch, with standard error on a terminal: it shows while the
// sites come in, and is gone once the run has ended, leaving the row blank.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/e2e/pty_session.h"

namespace kivron {
namespace {

// Sites come through a FIFO in bursts, so the run lasts long enough for the line to show.
constexpr int kBursts = 12;
constexpr int kLinesPerBurst = 64;  // one chunk of the batch each
constexpr auto kBetweenBursts = std::chrono::milliseconds(100);

int rowHolding(const PtySession& session, const std::string& text) {
  for (int row = 1; row <= session.rows(); ++row) {
    if (session.row(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

TEST(SitesProgressE2e, ShownWhileTheSitesComeAndErasedAtTheEnd) {
  char folder[] = "/tmp/kivron-progress-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string fifo = std::string(folder) + "/sites";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Standard output goes to /dev/null; standard error stays on the terminal.
  PtySession session(PtyOptions{.argv = {"/bin/sh", "-c",
                                         std::string("exec '") + KIVRON_BINARY + "' --sites '" +
                                             fifo + "' --format csv --jobs 2 > /dev/null"}});
  const int writer = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  bool shown = false;
  for (int burst = 0; burst < kBursts; ++burst) {
    std::string lines;
    for (int i = 0; i < kLinesPerBurst; ++i) lines += "\"SITE, R\",40," + std::to_string(i) + "\n";
    ASSERT_EQ(write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    session.waitFor([&] { return rowHolding(session, "sites/s") > 0; }, kBetweenBursts);
    shown = shown || rowHolding(session, "sites/s") > 0;
  }
  close(writer);
  EXPECT_TRUE(shown) << session.dump();
  EXPECT_EQ(session.waitExit(), ExitStatus::exited(0));
  EXPECT_EQ(rowHolding(session, "sites"), 0) << session.dump();
  EXPECT_EQ(session.cursorColumn(), 1);
  unlink(fifo.c_str());
  rmdir(folder);
}

// On a terminal narrower than the line, the line is cut short of the last column instead of
// wrapping onto a second row that CR could not reach again; an ending signal erases it.
TEST(SitesProgressE2e, NeverWrapsAndIsErasedWhenASignalEndsTheRun) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    char folder[] = "/tmp/kivron-progress-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/sites";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    PtySession session(PtyOptions{.argv = {"/bin/sh", "-c",
                                           std::string("exec '") + KIVRON_BINARY + "' --sites '" +
                                               fifo + "' --format json --jobs 2 > /dev/null"},
                                  .rows = 6,
                                  .columns = 24});
    const int writer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    // Bursts until the line shows; the writer then stays open, so the run waits for more.
    bool shown = false;
    for (int burst = 0; burst < 50 && !shown; ++burst) {
      std::string lines;
      for (int i = 0; i < kLinesPerBurst; ++i)
        lines += "\"SITE, R\",40," + std::to_string(i) + "\n";
      ASSERT_EQ(write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
      shown = session.waitFor([&] { return rowHolding(session, "sites") > 0; }, kBetweenBursts);
    }
    ASSERT_TRUE(shown) << session.dump();
    const int row = rowHolding(session, "sites");
    EXPECT_LT(session.row(row).size(), 24u) << session.dump();
    for (int other = 1; other <= session.rows(); ++other) {
      if (other != row) {
        EXPECT_EQ(session.row(other), "") << session.dump();
      }
    }
    session.kill(signal);
    EXPECT_EQ(session.waitExit(), ExitStatus::signalled(signal));
    EXPECT_EQ(rowHolding(session, "sites"), 0) << session.dump();
    EXPECT_EQ(session.cursorColumn(), 1);
    close(writer);
    unlink(fifo.c_str());
    rmdir(folder);
  }
}

}  // namespace
}  // namespace kivron
