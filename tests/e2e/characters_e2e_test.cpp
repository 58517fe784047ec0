// Characters beyond ASCII as users meet them in their locales: an answer file in UTF-8 against
// the same answers typed, the C locale on a UTF-8 terminal, and a terminal in ISO-8859-1. The
// listing on the screen and in files, the printer's bytes and the cursor are compared.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/e2e_files.h"
#include "tests/e2e/pty_session.h"

namespace kivron {
namespace {

const std::string kDestinationPrompt = "Display output to (S)creen or (P)rinter: ";
const std::string kTitle = "TESSAROVIACAST SATELLITE ANTENNA ALIGNMENT LISTING";

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int columnsOf(std::string_view utf8) {
  return static_cast<int>(utf8Characters(utf8).size());
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool hasHighByte(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// Runs `command` with /bin/sh and gives its standard output; the exit status must be 0.
std::string commandOutput(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("popen failed");
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << ": status " << status;
  return output;
}

// The listing of a batch run's output, one entry per line, trailing blanks removed: from the
// empty line before the title to the end.
std::vector<std::string> listingLines(const std::string& output) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(trimmed(output.substr(start, end - start)));
  }
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].find(kTitle) != std::string::npos && lines[i - 1].empty()) {
      return std::vector<std::string>(lines.begin() + static_cast<long>(i) - 1, lines.end());
    }
  }
  ADD_FAILURE() << "no listing title in:\n" << output;
  return {};
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

bool awaitsKeyAt(const PtySession& session, int row, int column) {
  return session.cursorAt(row, column) && session.cursorVisible() &&
         session.cursorShape() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
}

// Types `text` (UTF-8) one character at a time, as a person would, waits until the row after
// the prompt shows it with the cursor right after it, and presses Enter.
void answer(PtySession& session, int row, const std::string& prompt, const std::string& text) {
  for (const std::string& key : utf8Characters(text)) session.send(key);
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(row) == trimmed(prompt + text) &&
           awaitsKeyAt(session, row, columnsOf(prompt + text) + 1);
  })) << session.dump();
  session.send("\r");
}

// The answers of one run, in the order the program asks for them.
struct Answers {
  std::string destination;
  std::string place;
  std::string latitude;
  std::string longitude;

  std::string asFile() const {
    return destination + "\n" + place + "\n" + latitude + "\n" + longitude + "\n";
  }
};

void awaitPlacePage(PtySession& session) {
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(1) == "ENTER THE NAME OF THE LOCATION" && awaitsKeyAt(session, 7, 3);
  })) << session.dump();
}

// The whole dialogue typed on the terminal; `listingStart` tells how many rows had scrolled
// off the screen before the listing began.
void typeDialogue(PtySession& session, const Answers& answers, std::size_t& listingStart) {
  ASSERT_TRUE(session.waitFor([&] { return awaitsKeyAt(session, 24, 42); })) << session.dump();
  answer(session, 24, kDestinationPrompt, answers.destination);
  awaitPlacePage(session);
  answer(session, 7, "? ", answers.place);
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(1) == "ENTER ANTENNA LATITUDE" && awaitsKeyAt(session, 2, 3);
  })) << session.dump();
  answer(session, 2, "? ", answers.latitude);
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(1) == "ENTER ANTENNA LONGITUDE" && awaitsKeyAt(session, 2, 3);
  })) << session.dump();
  listingStart = session.scrolledOff().size();
  answer(session, 2, "? ", answers.longitude);
}

// The place line of a listing: the line that holds the latitude label.
std::string placeLine(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.find(" LATITUDE ") != std::string::npos) return line;
  }
  return "";
}

const Answers kMontreal{"S", "MONTRÉAL, QUÉBEC", "45.5", "73.6"};
// The place and region fill 16 columns; the labels stand at 31 and 43 all the same.
const std::string kMontrealPlaceLine =
    "MONTRÉAL, QUÉBEC" + std::string(14, ' ') + " LATITUDE    LONGITUDE";

// Under a UTF-8 locale, an answer file in UTF-8 and the same answers typed give the same
// listing: on the screen, in a listing file (in UTF-8, its columns aligned) and on the printer
// (PC codes: É is 0x90 however it came).
TEST(CharactersE2e, Utf8AnswerFileAndTypingGiveTheSameListing) {
  TemporaryFolder folder;
  const std::string answers = folder.path + "/answers.txt";
  std::ofstream(answers, std::ios::binary) << kMontreal.asFile();
  const std::string batch =
      commandOutput("env -i LANG=C.UTF-8 '" + std::string(KIVRON_BINARY) + "' < '" + answers + "'");
  const std::vector<std::string> expected = listingLines(batch);
  EXPECT_EQ(placeLine(expected), kMontrealPlaceLine);
  EXPECT_NE(batch.find("? MONTRÉAL, QUÉBEC\n"), std::string::npos) << "the answer, in UTF-8";

  PtySession session(PtyOptions{.argv = {KIVRON_BINARY}});
  std::size_t listingStart = 0;
  typeDialogue(session, kMontreal, listingStart);
  if (testing::Test::HasFatalFailure()) return;
  ASSERT_EQ(session.waitExit(), ExitStatus::exited(0)) << session.dump();
  EXPECT_EQ(joined(session.rowsShownSince(listingStart)), joined(expected));
  EXPECT_EQ(session.bellCount(), 0);
}

TEST(CharactersE2e, Utf8AnswerFileAndTypingSendThePrinterTheSameBytes) {
  TemporaryFolder folder;
  Answers answers = kMontreal;
  answers.destination = "P";
  const std::string answerFile = folder.path + "/answers.txt";
  std::ofstream(answerFile, std::ios::binary) << answers.asFile();
  const std::string batchPrinter = folder.path + "/batch.prn";
  commandOutput("env -i LANG=C.UTF-8 KIVRON_PRINTER='" + batchPrinter + "' '" +
                std::string(KIVRON_BINARY) + "' < '" + answerFile + "' > /dev/null");

  const std::string typedPrinter = folder.path + "/typed.prn";
  PtySession session(
      PtyOptions{.argv = {KIVRON_BINARY}, .environment = {"KIVRON_PRINTER=" + typedPrinter}});
  std::size_t listingStart = 0;
  typeDialogue(session, answers, listingStart);
  if (testing::Test::HasFatalFailure()) return;
  ASSERT_EQ(session.waitExit(), ExitStatus::exited(0)) << session.dump();

  const std::string printed = readFile(batchPrinter);
  EXPECT_EQ(readFile(typedPrinter), printed);
  EXPECT_NE(printed.find("MONTR\x90"
                         "AL, QU\x90"
                         "BEC" +
                         std::string(14, ' ') + " LATITUDE "),
            std::string::npos)
      << "the printer gets the PC codes, the columns counted in characters";
}

// Under the C locale on a UTF-8 terminal, an accented key arrives as two bytes of 128 and more:
// each is refused with a beep, nothing reaches the line, and the cursor, Home included, stays
// where the terminal shows it.
TEST(CharactersE2e, UnderTheCLocaleAnAccentedKeyBeepsAndTheCursorStaysInStep) {
  PtySession session(PtyOptions{.argv = {KIVRON_BINARY}, .environment = {"LANG=C"}});
  ASSERT_TRUE(session.waitFor([&] { return awaitsKeyAt(session, 24, 42); })) << session.dump();
  session.send("S\r");
  awaitPlacePage(session);
  for (const std::string& key : utf8Characters("MONTRÉAL")) session.send(key);
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(7) == "? MONTRAL" && awaitsKeyAt(session, 7, 10) && session.bellCount() == 2;
  })) << session.dump();
  session.send("\x1b[H");  // Home
  ASSERT_TRUE(session.waitFor([&] { return awaitsKeyAt(session, 7, 3); })) << session.dump();
  session.send("X");
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(7) == "? XONTRAL" && awaitsKeyAt(session, 7, 4);
  })) << session.dump();
  EXPECT_FALSE(hasHighByte(session.output())) << escaped(session.output());
  session.kill(SIGTERM);
  session.waitExit();
}

// Under the C locale a PC character beyond ASCII (here from an answer file, which gives PC
// codes as they are) is shown as one "?" cell, never as a byte of 128 or more, and the listing
// keeps its columns.
TEST(CharactersE2e, UnderTheCLocaleAPcCharacterIsShownAsOneQuestionMark) {
  TemporaryFolder folder;
  const std::string answers = folder.path + "/answers.txt";
  // Ñ is 0xA5, a byte that a Latin-1 terminal would show as another character.
  std::ofstream(answers, std::ios::binary) << "S\nCORU\xa5"
                                              "A, ESPA\xa5"
                                              "A\n43.4\n8.4\n";
  PtySession session(
      PtyOptions{.argv = {"/bin/sh", "-c", "exec \"$0\" < \"$1\"", KIVRON_BINARY, answers},
                 .environment = {"LANG=C"}});
  ASSERT_EQ(session.waitExit(), ExitStatus::exited(0)) << session.dump();
  EXPECT_EQ(placeLine(session.rowsShownSince(0)),
            "CORU?A, ESPA?A" + std::string(16, ' ') + " LATITUDE    LONGITUDE");
  EXPECT_FALSE(hasHighByte(session.output())) << escaped(session.output());
}

// Characters that the PC set holds below 32 (§ is 21, Ctrl-U's code; ¶ 20, Ctrl-T's; ♥ 3,
// Ctrl-C's) are placed when typed, like any other character: only the control bytes themselves
// are keys. A byte that is not UTF-8 beeps and places nothing.
TEST(CharactersE2e, Utf8CharactersBelowCode32ArePlacedAndOnlyControlBytesAreKeys) {
  PtySession session(PtyOptions{.argv = {KIVRON_BINARY}});
  ASSERT_TRUE(session.waitFor([&] { return awaitsKeyAt(session, 24, 42); })) << session.dump();
  session.send("S\r");
  awaitPlacePage(session);
  for (const char* key : {"A", "§", "¶", "♥", "\xff", "B"}) session.send(key);
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(7) == "? A§¶♥B" && awaitsKeyAt(session, 7, 8) && session.bellCount() == 1;
  })) << session.dump();
  EXPECT_EQ(session.row(25), "") << "¶ is no Ctrl-T: the label row stays off";
  session.send("\x15");  // Ctrl-U itself still erases the line
  ASSERT_TRUE(session.waitFor([&] { return session.row(7) == "?" && awaitsKeyAt(session, 7, 3); }))
      << session.dump();
  EXPECT_EQ(session.status(), ExitStatus::running()) << "♥ is no Ctrl-C";
  session.kill(SIGTERM);
  session.waitExit();
}

// A terminal in ISO-8859-1 is a single-byte codeset: its § (0xA7) and ¶ (0xB6) are the PC
// set's 21 and 20 and are placed as characters, not taken as Ctrl-U and Ctrl-T.
TEST(CharactersE2e, IsoLatin1SectionSignAndPilcrowArePlaced) {
  TemporaryFolder folder;
  const std::string locales = folder.path + "/locales";
  if (!makeIsoLatin1Locale(locales)) GTEST_SKIP() << "localedef cannot make fr_FR.ISO-8859-1 here";
  PtySession session(PtyOptions{.argv = {KIVRON_BINARY},
                                .environment = {"LANG=fr_FR.ISO-8859-1", "LOCPATH=" + locales}});
  ASSERT_TRUE(session.waitFor([&] { return awaitsKeyAt(session, 24, 42); })) << session.dump();
  session.send("S\r");
  awaitPlacePage(session);
  const std::size_t mark = session.bytesReceived();
  for (const char* key : {"A", "\xa7", "\xb6", "B"}) session.send(key);
  ASSERT_TRUE(session.waitFor([&] { return awaitsKeyAt(session, 7, 7); })) << session.dump();
  EXPECT_EQ(session.bellCount(), 0);
  EXPECT_EQ(session.row(25), "") << "the label row stays off";
  const std::string shown = session.output().substr(mark);
  EXPECT_NE(shown.find("A\xa7\xb6"
                       "B"),
            std::string::npos)
      << escaped(shown);
  session.kill(SIGTERM);
  session.waitExit();
}

// A terminal in ISO-8859-1: the characters that it shares with the PC set are shown and typed
// as themselves (É is 0xC9 there, 0x90 on the printer), one it lacks is a "?" cell, and a typed
// byte that the PC set lacks beeps. The locale is made for the test with localedef; a machine
// that cannot make it skips the test.
TEST(CharactersE2e, IsoLatin1TerminalShowsAndTypesTheSharedCharacters) {
  TemporaryFolder folder;
  const std::string locales = folder.path + "/locales";
  if (!makeIsoLatin1Locale(locales)) GTEST_SKIP() << "localedef cannot make fr_FR.ISO-8859-1 here";
  const std::string printer = folder.path + "/latin1.prn";
  PtySession session(PtyOptions{
      .argv = {KIVRON_BINARY},
      .environment = {"LANG=fr_FR.ISO-8859-1", "LOCPATH=" + locales, "KIVRON_PRINTER=" + printer}});
  ASSERT_TRUE(session.waitFor([&] { return awaitsKeyAt(session, 24, 42); })) << session.dump();
  session.send("P\r");
  awaitPlacePage(session);

  // ¤ (0xA4) has no PC character: a beep. Each Latin-1 byte is one key and one cell.
  const std::size_t mark = session.bytesReceived();
  for (const char* key : {"M", "O", "N", "T", "R", "\xc9", "\xa4", "A", "L", ",", " ", "Q", "U",
                          "\xc9", "B", "E", "C"}) {
    session.send(key);
  }
  ASSERT_TRUE(session.waitFor([&] { return awaitsKeyAt(session, 7, 19); })) << session.dump();
  EXPECT_EQ(session.bellCount(), 1);
  const std::string shown = session.output().substr(mark);
  EXPECT_NE(shown.find('\xc9'), std::string::npos) << escaped(shown);
  EXPECT_EQ(shown.find("\xc3\x89"), std::string::npos) << "no UTF-8 on a Latin-1 terminal";
  session.send("\r");
  ASSERT_TRUE(session.waitFor([&] { return awaitsKeyAt(session, 2, 3); })) << session.dump();
  session.send("45.5\r");
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(1) == "ENTER ANTENNA LONGITUDE" && awaitsKeyAt(session, 2, 3);
  })) << session.dump();
  session.send("73.6\r");
  ASSERT_EQ(session.waitExit(), ExitStatus::exited(0)) << session.dump();
  EXPECT_NE(readFile(printer).find("MONTR\x90"
                                   "AL, QU\x90"
                                   "BEC"),
            std::string::npos);
}

}  // namespace
}  // namespace kivron
