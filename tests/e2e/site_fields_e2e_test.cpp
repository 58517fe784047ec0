// The hemisphere past a degree sign, typed on a terminal: in UTF-8 and in ISO-8859-1 the
// latitude page is asked again for "33.9°S" and for "33°54'", as it is for "33.9S", and takes
// "-33.9" after them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/e2e/e2e_files.h"
#include "tests/e2e/pty_session.h"

namespace kivron {
namespace {

bool awaitsKeyAt(const PtySession& session, int row, int column) {
  return session.cursorAt(row, column) && session.cursorVisible() &&
         session.cursorShape() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
}

bool onEmptyPage(const PtySession& session, const std::string& title) {
  return session.row(1) == title && session.row(2) == "?" && awaitsKeyAt(session, 2, 3);
}

// Types each answer (the terminal's bytes, one key at a time) on the latitude page and checks
// that the page comes back empty for it; then the southern latitude typed negative is taken.
void refusedThenTaken(PtySession& session, const std::vector<std::string>& refused) {
  ASSERT_TRUE(session.waitFor([&] { return awaitsKeyAt(session, 24, 42); })) << session.dump();
  session.send("P\r");
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(1) == "ENTER THE NAME OF THE LOCATION" && awaitsKeyAt(session, 7, 3);
  })) << session.dump();
  session.send("SYDNEY, NSW\r");
  ASSERT_TRUE(session.waitFor([&] { return onEmptyPage(session, "ENTER ANTENNA LATITUDE"); }))
      << session.dump();
  for (const std::string& answer : refused) {
    SCOPED_TRACE(answer);
    for (const char key : answer) session.send(std::string(1, key));
    ASSERT_TRUE(session.waitFor([&] { return session.row(2).size() > 2; })) << session.dump();
    session.send("\r");
    ASSERT_TRUE(session.waitFor([&] { return onEmptyPage(session, "ENTER ANTENNA LATITUDE"); }))
        << session.dump();
  }
  session.send("-33.9\r");
  ASSERT_TRUE(session.waitFor([&] { return onEmptyPage(session, "ENTER ANTENNA LONGITUDE"); }))
      << session.dump();
  session.send("-151.2\r");
  ASSERT_EQ(session.waitExit(), ExitStatus::exited(0)) << session.dump();
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(SiteFieldsE2e, Utf8TerminalAsksAgainPastTheDegreeSign) {
  TemporaryFolder folder;
  const std::string printer = folder.path + "/sydney.prn";
  PtySession session(
      PtyOptions{.argv = {KIVRON_BINARY}, .environment = {"KIVRON_PRINTER=" + printer}});
  // A UTF-8 character is sent byte by byte here, as a slow terminal may.
  refusedThenTaken(session, {"33.9\xC2\xB0S",
                             "33\xC2\xB0"
                             "54'",
                             "33.9'S"});
  EXPECT_NE(readFile(printer).find("-33.9"), std::string::npos);
}

// The locale is made for the test with localedef; a machine that cannot make it skips it.
TEST(SiteFieldsE2e, IsoLatin1TerminalAsksAgainPastTheDegreeSign) {
  TemporaryFolder folder;
  const std::string locales = folder.path + "/locales";
  if (!makeIsoLatin1Locale(locales)) GTEST_SKIP() << "localedef cannot make fr_FR.ISO-8859-1 here";
  const std::string printer = folder.path + "/sydney.prn";
  PtySession session(PtyOptions{
      .argv = {KIVRON_BINARY},
      .environment = {"LANG=fr_FR.ISO-8859-1", "LOCPATH=" + locales, "KIVRON_PRINTER=" + printer}});
  // The degree sign and the masculine ordinal are 0xB0 and 0xBA in ISO-8859-1.
  refusedThenTaken(session, {"33.9\xB0S", "33.9\xBAS",
                             "33\xB0"
                             "54"});
  EXPECT_NE(readFile(printer).find("-33.9"), std::string::npos);
}

}  // namespace
}  // namespace kivron
