// A whole run as a user types it on an 80 x 25 terminal, from the welcome page to the end of
// the alignment listing: the listing as it scrolls past is the one the program writes with
// redirected input and output, and the screen, the cursor and the terminal's settings are
// left as the run ends.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"

namespace kivron {
namespace {

const std::string kTitle = "              TESSAROVIACAST SATELLITE ANTENNA ALIGNMENT LISTING";

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The answers of one run, in the order the program asks for them.
struct Answers {
  std::string destination;
  std::string place;
  std::string latitude;
  std::string longitude;
};

// What the program writes with the answers as redirected input and its output redirected:
// plain text with LF line ends. Also checks the batch run's exit status.
std::string batchOutput(const Answers& answers) {
  char path[] = "/tmp/kivron-answers-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  close(fd);
  {
    std::ofstream file(path, std::ios::binary);
    file << answers.destination << '\n'
         << answers.place << '\n'
         << answers.latitude << '\n'
         << answers.longitude << '\n';
  }
  const std::string command =
      std::string("env -i LANG=C.UTF-8 '") + KIVRON_BINARY + "' < '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("popen failed");
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  std::filesystem::remove(path);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "batch run status " << status;
  return output;
}

// The listing part of a batch run's output: from the empty line before the title to the end,
// one entry per line, trailing blanks removed.
std::vector<std::string> batchListing(const std::string& output) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(trimmed(output.substr(start, end - start)));
  }
  EXPECT_EQ(start, output.size()) << "the batch output does not end with a line end";
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i] == trimmed(kTitle) && lines[i - 1].empty()) {
      return std::vector<std::string>(lines.begin() + static_cast<long>(i) - 1, lines.end());
    }
  }
  ADD_FAILURE() << "no listing title in the batch output:\n" << output;
  return {};
}

// The editor waits for a key at (row, column) with its overwrite cursor.
bool awaitsKeyAt(const PtySession& session, int row, int column) {
  return session.cursorAt(row, column) && session.cursorVisible() &&
         session.cursorShape() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
}

// Types `text` one key at a time, as a person would, waits for the echo on `row` after the
// prompt, and presses Enter.
void answer(PtySession& session, int row, const std::string& prompt, const std::string& text) {
  for (char key : text) session.send(std::string(1, key));
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(row) == trimmed(prompt + text) &&
           awaitsKeyAt(session, row, static_cast<int>(prompt.size() + text.size()) + 1);
  })) << session.dump();
  session.send("\r");
}

// The whole dialogue, each page awaited before it is answered. Afterwards the program has
// ended; `listingStart` tells how many rows had scrolled off the screen before the listing
// began.
void typeDialogue(PtySession& session, const Answers& answers, std::size_t& listingStart) {
  const std::string destinationPrompt = "Display output to (S)creen or (P)rinter: ";
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(24) == trimmed(destinationPrompt) && awaitsKeyAt(session, 24, 42);
  })) << session.dump();
  answer(session, 24, destinationPrompt, answers.destination);

  ASSERT_TRUE(session.waitFor([&] {
    return session.row(1) == "ENTER THE NAME OF THE LOCATION" && session.row(7) == "?" &&
           awaitsKeyAt(session, 7, 3);
  })) << session.dump();
  answer(session, 7, "? ", answers.place);

  ASSERT_TRUE(session.waitFor([&] {
    return session.row(1) == "ENTER ANTENNA LATITUDE" && session.row(2) == "?" &&
           awaitsKeyAt(session, 2, 3);
  })) << session.dump();
  answer(session, 2, "? ", answers.latitude);

  ASSERT_TRUE(session.waitFor([&] {
    return session.row(1) == "ENTER ANTENNA LONGITUDE" && session.row(2) == "?" &&
           awaitsKeyAt(session, 2, 3);
  })) << session.dump();
  // The longitude page was cleared, not scrolled: every row that scrolls off from here on is
  // a row of the listing.
  listingStart = session.scrolledOff().size();
  answer(session, 2, "? ", answers.longitude);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

struct Site {
  const char* what;
  Answers answers;
  std::vector<std::string> head;     // the first lines of the listing, exactly
  std::vector<std::string> rows;     // complete rows that must be among the listing's rows
  std::vector<std::string> labels;   // labels that must begin a row
  std::vector<std::string> missing;  // labels that must begin no row
};

TEST(ListingE2e, WholeDialogueEndsWithTheListingOnTheScreen) {
  const Site sites[] = {
      {"the example site",
       {"S", "PARIS, TEXAS", "33.7", "95.5"},
       {
           "",
           kTitle,
           "",
           "PARIS, TEXAS                   LATITUDE    LONGITUDE ",
           "                                  33.7        95.5 ",
           "ANTENNA DECLINATION  5.5 DEGREES",
           "",
           "                                  AZIMUTH     ELEVATION   RANGEM     RANGEK",
           "Alignment Point   95.5   WEST       180.0                             ",
       },
       {
           "*GALAXY III       93.5   WEST       176.4       50.8      23,000     37,015",
           "ANIK C-1 (KU)     107.3  WEST       200.6       48.8      23,077     37,139",
       },
       {},
       {"NOMORE"}},
      // A latitude whose cosine is 1 in single precision is taken as 0.02 for the computation;
      // the heading still shows what was typed.
      {"a latitude next to zero",
       {"s", "QUITO, ECUADOR", "0.01", "76.5"},
       {
           "",
           kTitle,
           "",
           "QUITO, ECUADOR                 LATITUDE    LONGITUDE",
           "                                  .01         76.5",
           "ANTENNA DECLINATION  0.0 DEGREES",
           "",
           "                                  AZIMUTH     ELEVATION   RANGEM     RANGEK",
           "Alignment Point   76.5   WEST       180.0",
       },
       {},
       {"INTELSAT IV-FB", "SATCOM IIR"},
       {"NOMORE"}},
      // East of Greenwich: satellites on both sides of the 0/360 meridian, and the pass stops
      // at the sentinel without a row for it.
      {"a site east of Greenwich",
       {"S", "LYON, FRANCE", "45", "-5"},
       {
           "",
           kTitle,
           "",
           "LYON, FRANCE                   LATITUDE    LONGITUDE",
           "                                  45          355",
       },
       {"INTELSAT IV-FB    1      WEST       188.5       37.8      23,569     37,931"},
       {"ECS-1", "ECS-2", "PALAPA A1"},
       {"NOMORE"}},
  };
  for (const Site& site : sites) {
    SCOPED_TRACE(site.what);
    const std::vector<std::string> expected = batchListing(batchOutput(site.answers));
    ASSERT_GT(expected.size(), 24u) << "the listing should be longer than the screen";

    PtySession session(PtyOptions{.argv = {KIVRON_BINARY}});
    const std::string before = termiosText(session.initialTermios());
    std::size_t listingStart = 0;
    typeDialogue(session, site.answers, listingStart);
    if (testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(session.waitExit(), ExitStatus::exited(0)) << session.dump();

    // Everything that went past on the screen is the listing of the batch run, line for line;
    // its end stands on the screen, the last row just above the cursor.
    const std::vector<std::string> shown = session.rowsShownSince(listingStart);
    EXPECT_EQ(joined(shown), joined(expected)) << session.dump();
    EXPECT_TRUE(session.cursorAt(24, 1)) << session.dump();
    EXPECT_EQ(session.row(23), expected.back());
    EXPECT_EQ(session.row(24), "");
    EXPECT_EQ(session.row(25), "");

    for (std::size_t i = 0; i < site.head.size(); ++i) {
      ASSERT_LT(i, shown.size());
      EXPECT_EQ(shown[i], trimmed(site.head[i])) << "listing line " << i + 1;
    }
    const auto hasRow = [&](const std::string& row) {
      for (const std::string& line : shown) {
        if (line == trimmed(row)) return true;
      }
      return false;
    };
    const auto hasLabel = [&](const std::string& label) {
      for (const std::string& line : shown) {
        if (startsWith(line, label + " ")) return true;
      }
      return false;
    };
    for (const std::string& row : site.rows) EXPECT_TRUE(hasRow(row)) << row;
    for (const std::string& label : site.labels) EXPECT_TRUE(hasLabel(label)) << label;
    for (const std::string& label : site.missing) EXPECT_FALSE(hasLabel(label)) << label;

    // The normal end: no report, no key wait; the terminal as it was, the cursor visible in
    // its default shape.
    EXPECT_EQ(session.output().find("Hit any key"), std::string::npos);
    EXPECT_EQ(termiosText(session.currentTermios()), before);
    EXPECT_TRUE(session.cursorVisible());
    EXPECT_EQ(session.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
    EXPECT_EQ(session.bellCount(), 0);
  }
}

}  // namespace
}  // namespace kivron
