/*
 * Runs the whole dialogue in memory, with the answers fed in as keys, and checks the exit status,
 * the screen or redirected text and the printer's bytes. Most runs take place inside a fixture's
 * constructor, so a test reads finished results; two tests call runDialogue directly because they
 * need their own key source or environment. Answers must come in the order destination, place,
 * latitude, longitude, and a refused answer makes its page take the next one in the script.
 * Redirected text is cut into lines and searched from the listing's heading, while terminal output
 * is read by screen row, counted from 1.
 */
#include "flow/program_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/run_end.h"
#include "flow/aids_request.h"
#include "tests/support/memory_console.h"
#include "tests/support/recording_sink.h"
#include "tests/support/scripted_keys.h"

namespace kivron {
namespace {

// One whole run: the answers typed as keys, the screen or standard output read afterwards.
struct Dialogue {
  // The run happens here, so the object is complete evidence once it exists. With the default
  // options nothing is redirected and the console behaves as a terminal, which is where key waits
  // and screen rows can be checked.
  explicit Dialogue(std::string_view typed, MemoryConsole::Options options = {})
      : keys(typed, ScriptedKeys::Typing::OneByOne), console(keys, options) {
    // Called from the body, not from an initializer, because `printer` is declared after `console`
    // and must be constructed before the run writes to it. The null environment means there is no
    // start-up entry, so the output begins with the welcome page.
    status = runDialogue(console, printer, nullptr);
  }
  // Must stay declared before `console`: members are constructed in declaration order, and the
  // console is built on these keys.
  ScriptedKeys keys;
  MemoryConsole console;
  RecordingSink printer;
  int status = -1;
};

// Both directions are redirected: the output can then be read as one text with plain line feeds,
// and a run that fails ends without waiting for a key.
MemoryConsole::Options redirected() {
  MemoryConsole::Options options;
  options.inputRedirected = true;
  options.outputRedirected = true;
  return options;
}

// Splits at line feeds and drops them. "a\n\nb" gives "a", "" and "b", so empty lines keep their
// index, which the tests rely on when they address lines by number.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      result.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // A last line without a line feed is kept, but text ending in a line feed gets no extra empty
  // line: "a\n" gives one line, not two.
  if (start < text.size()) result.push_back(text.substr(start));
  return result;
}

// The listing part of redirected output: from the heading's empty line on.
std::vector<std::string> listingLines(const std::string& output) {
  std::vector<std::string> all = lines(output);
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].find("ALIGNMENT LISTING") != std::string::npos) {
      // Starts one line before the heading, so index 0 is the empty line and index 1 the heading.
      // This needs a line ahead of the heading, which the welcome page supplies in every
      // redirected run.
      return std::vector<std::string>(all.begin() + static_cast<long>(i) - 1, all.end());
    }
  }
  // No heading in the text: the listing went to the printer, or the run ended before it. Callers
  // that index the result check its size first.
  return {};
}

bool hasLineStartingWith(const std::vector<std::string>& all, std::string_view start) {
  for (const std::string& line : all) {
    // rfind with position 0 can match only at the start of the line, so this is a prefix test that
    // does not search the rest.
    if (line.rfind(start, 0) == 0) return true;
  }
  return false;
}

// The four answers in the order they are asked: screen, place name, latitude, longitude, each
// ended by the Enter key's carriage return.
const char* const kParisTexas = "S\rPARIS, TEXAS\r33.7\r95.5\r";

TEST(ProgramDriver, ParisTexasListingOnTheScreen) {
  Dialogue run(kParisTexas, redirected());
  EXPECT_EQ(run.status, kExitNormal);
  EXPECT_EQ(run.printer.writeCount(), 0);
  const std::vector<std::string> listing = listingLines(run.console.output());
  // Stops the test here if the listing is short, since the checks below index up to 8.
  ASSERT_GE(listing.size(), 9u);
  EXPECT_EQ(listing[0], "");
  EXPECT_EQ(listing[1], "              TESSAROVIACAST SATELLITE ANTENNA ALIGNMENT LISTING");
  EXPECT_EQ(listing[2], "");
  EXPECT_EQ(listing[3], "PARIS, TEXAS                   LATITUDE    LONGITUDE ");
  EXPECT_EQ(listing[4], "                                  33.7        95.5 ");
  EXPECT_EQ(listing[5], "ANTENNA DECLINATION  5.5 DEGREES");
  EXPECT_EQ(listing[6], "");
  EXPECT_EQ(listing[7],
            "                                  AZIMUTH     ELEVATION   RANGEM     RANGEK");
  // The alignment point carries the site's own longitude, 95.5, so it lies due south at azimuth
  // 180.0. Its elevation and range columns stay blank, and the trailing blanks are part of the
  // expected row.
  EXPECT_EQ(listing[8], "Alignment Point   95.5   WEST       180.0                             ");
  // 93.5 is two degrees east of the site, so the azimuth falls below 180; the next check has
  // 107.3, west of the site, and its azimuth rises above 180. The two rows together pin down the
  // sign of the longitude difference.
  EXPECT_TRUE(hasLineStartingWith(
      listing, "*GALAXY III       93.5   WEST       176.4       50.8      23,000     37,015"));
  EXPECT_TRUE(hasLineStartingWith(
      listing, "ANIK C-1 (KU)     107.3  WEST       200.6       48.8      23,077     37,139"));
  // The last row must be the entry before the sentinel, which shows that the pass reaches the end
  // of the catalogue and that nothing follows the rows.
  EXPECT_EQ(listing.back().substr(0, 8), "AURORA 1");
  EXPECT_FALSE(hasLineStartingWith(listing, "NOMORE"));
}

TEST(ProgramDriver, ParisTexasListingOnThePrinter) {
  Dialogue run("P\rPARIS, TEXAS\r33.7\r95.5\r", redirected());
  EXPECT_EQ(run.status, kExitNormal);
  const std::string& bytes = run.printer.bytes();
  ASSERT_GT(bytes.size(), 3u);
  // These three bytes are sent as soon as the printer is chosen, before the place name is asked;
  // DestinationAnswers sees them alone when the run stops there.
  EXPECT_EQ(bytes.substr(0, 3), "\f\r\n");
  // The printed heading differs from the screen's: lines end in CR LF and the title is indented by
  // 8 blanks instead of 14. It is compared as one block so that a stray byte between lines shows
  // up.
  const std::string heading =
      "\f\r\n"
      "\r\n"
      "        TESSAROVIACAST SATELLITE ANTENNA ALIGNMENT LISTING\r\n"
      "\r\n"
      "PARIS, TEXAS                   LATITUDE    LONGITUDE \r\n"
      "                                  33.7        95.5 \r\n"
      "\r\n"
      "ANTENNA DECLINATION  5.5 DEGREES\r\n"
      "\r\n"
      "                                  AZIMUTH     ELEVATION   RANGEM     RANGEK\r\n"
      "Alignment Point   95.5   WEST       180.0                             \r\n";
  EXPECT_EQ(bytes.substr(0, heading.size()), heading);
  // The page fills just before the last satellite, so AURORA 1 alone moves to the second page,
  // below a repeat of the column headings.
  const std::string pageBreak =
      "\f\r\n\f\r\n\r\n"
      "                                  AZIMUTH     ELEVATION   RANGEM     RANGEK\r\n"
      "AURORA 1";
  const std::size_t at = bytes.find(pageBreak);
  ASSERT_NE(at, std::string::npos);
  // The search starts after the heading, which skips the form feed at the very beginning.
  EXPECT_EQ(bytes.find('\f', heading.size()), at);  // no other form feed
  // Nothing but the heading went to the screen after the site entry: it was cleared.
  EXPECT_EQ(listingLines(run.console.output()).size(), 0u);
}

// Only a single P chooses the printer, in either case and with blanks around it. Anything else,
// the empty answer and the full word PRINTER included, means the screen.
TEST(ProgramDriver, DestinationAnswers) {
  struct Case {
    const char* answer;
    bool printer;
  } cases[] = {{"P", true},        {" p ", true}, {"p", true}, {"S", false},
               {"PRINTER", false}, {"", false},   {"x", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The run stops at the place-name question: its input ends there.
    Dialogue run(std::string(c.answer) + "\r");
    // The keys run out at the next question, which ends the run as a run-time error. The printer's
    // bytes can then be checked without any listing in them.
    EXPECT_EQ(run.status, kExitRunTimeError);
    EXPECT_EQ(run.printer.bytes(), c.printer ? "\f\r\n" : "");
    EXPECT_EQ(run.printer.writeCount(), c.printer ? 3 : 0);
  }
}

TEST(ProgramDriver, WelcomePageAndDestinationPrompt) {
  Dialogue run("S\r", redirected());
  const std::vector<std::string> out = lines(run.console.output());
  // Indexes up to 23 are read below: 23 lines of page and the prompt with its echoed answer.
  ASSERT_GE(out.size(), 24u);
  EXPECT_EQ(out[0], "               WELCOME TO THE SATELLITE DISH POSITIONING PROGRAM");
  EXPECT_EQ(out[1], "");
  EXPECT_EQ(out[2], "                          Version 3.0      August 21, 1993");
  EXPECT_EQ(out[13], "tenths of a degree. Since the numbers are in degrees and minutes you will ");
  EXPECT_EQ(out[18],
            "to each satellite. Use your compass and angle finder to pin point the        ");
  EXPECT_EQ(out[21], "(Galaxy 3) for C-band and G-4 (Galaxy 4) for the Ku-Band.");
  EXPECT_EQ(out[22], "");
  EXPECT_EQ(out[23], "Display output to (S)creen or (P)rinter: S");
  // On the screen the page fills the 24 rows of the text window, the prompt on the last.
  RecordingSink printer;
  // Breaks at the first key wait, which is the destination prompt, so the welcome page is still
  // standing when the rows are read. With typed answers the following pages would have replaced
  // it.
  struct StopAtPrompt final : KeySource {
    Key waitKey() override { throw BreakKey{}; }
    bool keyWaiting() override { return false; }
  } stop;
  MemoryConsole::Options keysFromAFile;
  keysFromAFile.inputRedirected = true;  // so that no key wait scrolls the page
  MemoryConsole screen(stop, keysFromAFile);
  runDialogue(screen, printer, nullptr);
  EXPECT_EQ(screen.row(1), "               WELCOME TO THE SATELLITE DISH POSITIONING PROGRAM");
  EXPECT_EQ(screen.row(22), "(Galaxy 3) for C-band and G-4 (Galaxy 4) for the Ku-Band.");
  EXPECT_EQ(screen.row(23), "");
  // The break report follows the prompt on the same row: no answer was typed, and the report
  // starts no new line of its own.
  EXPECT_EQ(screen.row(24), "Display output to (S)creen or (P)rinter: *Break*");
}

// "P,S" is two fields where the question takes one, so the whole answer is refused and the
// question is asked again.
TEST(ProgramDriver, RedoFromStartKeepsTheWelcomePage) {
  Dialogue run("P,S\rS\r");
  // The run ended at the place-name page; look at what the destination question left in
  // the redirected text instead.
  Dialogue batch("P,S\rS\r", redirected());
  const std::vector<std::string> out = lines(batch.console.output());
  ASSERT_GE(out.size(), 27u);
  EXPECT_EQ(out[23], "Display output to (S)creen or (P)rinter: P,S");
  EXPECT_EQ(out[24], "");
  EXPECT_EQ(out[25], "Redo from start");
  EXPECT_EQ(out[26], "Display output to (S)creen or (P)rinter: S");
  // The P in the refused answer must not have chosen the printer: not even the opening form feed
  // was sent.
  EXPECT_EQ(run.printer.writeCount(), 0);
}

// A refused answer must leave no trace in the listing. The range check is fine enough to refuse
// 90.00001, while SiteAnswersAsRead has 90.000001 accepted and listed as 90.
TEST(ProgramDriver, AnswersThatBringTheirPageBack) {
  // Each answer list ends with an acceptable answer; the listing must then be for 40/76.5.
  const char* cases[] = {
      "S\r,TEXAS\rA,B\r40\r76.5\r",  // empty place name
      "S\rA,B\r\r   \r40\r76.5\r",   // empty and blank latitude
      "S\rA,B\rN40\r40\r76.5\r",     // no digit at all
      "S\rA,B\r-\rW\r40\r76.5\r",    // a lone sign, letters only
      "S\rA,B\r90.00001\r-91\r40\r76.5\r",
      "S\rA,B\r40\r\rW76.5\r76.5\r",  // longitude without a number
  };
  for (const char* typed : cases) {
    SCOPED_TRACE(typed);
    Dialogue run(typed, redirected());
    EXPECT_EQ(run.status, kExitNormal);
    const std::vector<std::string> listing = listingLines(run.console.output());
    ASSERT_GE(listing.size(), 5u);
    EXPECT_EQ(listing[4], "                                  40          76.5 ");
  }
}

// The place name is rebuilt from its comma-separated parts: "A,B" is listed as "A, B", and quotes
// keep an inner comma within one part. A negative longitude gets 360 added once: -76.5 becomes
// 283.5 and -400 becomes -40, while 400 stays as typed.
TEST(ProgramDriver, SiteAnswersAsRead) {
  struct Case {
    const char* typed;
    const char* placeLine;
    const char* valuesLine;
  } cases[] = {
      {"S\rPARIS,\r90\r0\r", "PARIS,                         LATITUDE    LONGITUDE ",
       "                                  90          0 "},
      {"S\r\"PARIS, TX\", USA\r-90\r-76.5\r",
       "PARIS, TX, USA                 LATITUDE    LONGITUDE ",
       "                                 -90          283.5 "},
      {"S\rA,B\r90.000001\r400\r", "A, B                           LATITUDE    LONGITUDE ",
       "                                  90          400 "},
      {"S\rA,B\r40N\r-400\r", "A, B                           LATITUDE    LONGITUDE ",
       "                                  40         -40 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Dialogue run(c.typed, redirected());
    EXPECT_EQ(run.status, kExitNormal);
    const std::vector<std::string> listing = listingLines(run.console.output());
    ASSERT_GE(listing.size(), 5u);
    EXPECT_EQ(listing[3], c.placeLine);
    EXPECT_EQ(listing[4], c.valuesLine);
  }
}

// A southern or eastern letter, or degrees and minutes typed apart, would otherwise be read as
// a plausible wrong site; such an answer brings its page back, as one without a number does.
// The dialogue then goes on with 40 and 76.5.
TEST(ProgramDriver, HemisphereLettersAndSplitNumbersBringTheirPageBack) {
  struct Case {
    // Tells which question receives `answer`; the other one gets its ordinary value, so that a
    // returning page can be traced to one question.
    bool latitudePage;
    const char* answer;
    const char* valuesLine;  // nullptr: the page comes back
  } cases[] = {
      {true, "40S", nullptr},
      {true, "-40S", nullptr},
      {true, "40s", nullptr},
      {true, "76 30", nullptr},
      {true, "7 6", nullptr},
      {true, "40N", "                                  40          76.5 "},
      {false, "76.5E", nullptr},
      {false, "76.5e", nullptr},
      {false, "76 30", nullptr},
      {false, "7 6", nullptr},
      {false, "76.5W", "                                  40          76.5 "},
      {false, " 76.5 ", "                                  40          76.5 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.latitudePage ? "latitude " : "longitude ") + c.answer);
    std::string typed = "S\rA,B\r";
    if (c.latitudePage) {
      // A refused answer needs a good one after it, or the run would end for lack of input. "40S"
      // gives the keys 40S, 40, 76.5; the accepted "40N" gives 40N, 76.5.
      typed += std::string(c.answer) + "\r" + (c.valuesLine ? "" : "40\r") + "76.5\r";
    } else {
      typed += "40\r" + std::string(c.answer) + "\r" + (c.valuesLine ? "" : "76.5\r");
    }
    Dialogue run(typed, redirected());
    EXPECT_EQ(run.status, kExitNormal);
    const std::vector<std::string> out = lines(run.console.output());
    const char* question = c.latitudePage ? "ENTER ANTENNA LATITUDE" : "ENTER ANTENNA LONGITUDE";
    // Each showing of a page writes its question once, so two occurrences prove that the page came
    // back and one that the answer was taken at once.
    EXPECT_EQ(std::count(out.begin(), out.end(), question), c.valuesLine ? 1 : 2);
    const std::vector<std::string> listing = listingLines(run.console.output());
    ASSERT_GE(listing.size(), 5u);
    EXPECT_EQ(listing[4],
              c.valuesLine ? c.valuesLine : "                                  40          76.5 ");
  }
}

// Only the latitude and longitude answers refuse a blank between digits.
TEST(ProgramDriver, PlaceNameKeepsItsBlanksBetweenDigits) {
  Dialogue run("S\r1 000 OAKS, CA\r40\r76.5\r", redirected());
  EXPECT_EQ(run.status, kExitNormal);
  const std::vector<std::string> out = lines(run.console.output());
  // One showing of the question means that the name was accepted the first time.
  EXPECT_EQ(std::count(out.begin(), out.end(), "ENTER THE NAME OF THE LOCATION"), 1);
  const std::vector<std::string> listing = listingLines(run.console.output());
  ASSERT_GE(listing.size(), 4u);
  EXPECT_EQ(listing[3], "1 000 OAKS, CA                 LATITUDE    LONGITUDE ");
}

// The place name has 39 characters, more than the 31 columns before LATITUDE, so the rest of that
// line moves to the next one. Later lines therefore stand one index further down than in the Paris
// listing.
TEST(ProgramDriver, LongPlaceLineAndLongLongitudeWrap) {
  Dialogue run("S\rSAN JUAN CAPISTRANO MISSION, CALIFORNIA\r33.5\r95.123456\r", redirected());
  const std::vector<std::string> listing = listingLines(run.console.output());
  ASSERT_GE(listing.size(), 12u);
  EXPECT_EQ(listing[3], "SAN JUAN CAPISTRANO MISSION, CALIFORNIA");
  EXPECT_EQ(listing[4], std::string(30, ' ') + " LATITUDE    LONGITUDE ");
  // 95.123456 is shown with seven significant digits as 95.12346. With its trailing blank it ends
  // past column 25, where the direction belongs, so WEST and the azimuth go to a line of their
  // own.
  EXPECT_EQ(listing[9], "Alignment Point   95.12346 ");
  EXPECT_EQ(listing[10], std::string(25, ' ') + "WEST       180.0" + std::string(29, ' '));
}

TEST(ProgramDriver, MendedSitesListWhatTheyShould) {
  struct Case {
    const char* typed;
    const char* mustList;
    const char* mustNotList;
  } cases[] = {
      // A latitude next to zero no longer ends with a division by zero.
      {"S\rA,B\r0.01\r76.5\r", "Alignment Point", nullptr},
      {"S\rA,B\r-0.01\r76.5\r", "Alignment Point", nullptr},
      // The sentinel is never a row; a satellite across the meridian is seen.
      {"S\rA,B\r45\r-5\r", "INTELSAT IV-FB", "NOMORE"},
      {"S\rA,B\r45.6\r57.5\r", "ECS-1", "NOMORE"},
      {"S\rA,B\r45.6\r57.5\r", "ECS-2", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Dialogue run(c.typed, redirected());
    EXPECT_EQ(run.status, kExitNormal);
    const std::vector<std::string> listing = listingLines(run.console.output());
    EXPECT_TRUE(hasLineStartingWith(listing, c.mustList));
    // A null `mustNotList` means there is nothing to exclude. It must not reach the call, whose
    // string_view parameter cannot be made from a null pointer.
    if (c.mustNotList) {
      EXPECT_FALSE(hasLineStartingWith(listing, c.mustNotList));
    }
  }
}

// From about 81.3 degrees of latitude a geostationary satellite is below the horizon even on the
// site's own meridian. The two runs stand on either side of that limit, 81.3 and 81.2.
TEST(ProgramDriver, NothingListedAboveAbout81Degrees) {
  Dialogue run("S\rA,B\r81.3\r76.5\r", redirected());
  const std::vector<std::string> listing = listingLines(run.console.output());
  // The five lines are the empty line, the title, another empty line, the place and its values.
  // Neither the declination nor the column headings appear when there is no row.
  EXPECT_EQ(listing.size(), 5u);  // the heading alone
  Dialogue below("S\rA,B\r81.2\r76.5\r", redirected());
  EXPECT_TRUE(hasLineStartingWith(listingLines(below.console.output()), "Alignment Point"));
}

// 1E39 is beyond the largest single-precision number, about 3.4E38, and 1E400 beyond double
// precision, about 1.8E308; both are reported as overflow but with different addresses. "45"
// without Enter meets the end of the input, and \x03 is the break key, which has its own status.
TEST(ProgramDriver, FailuresEndTheRunWithTheirReport) {
  struct Case {
    const char* typed;
    const char* report;
    int status;
  } cases[] = {
      {"S\rA,B\r1E39\r", "\nOverflow in module KIVRON   at address 1F3A:0134\n", kExitRunTimeError},
      {"S\rA,B\r1E400\r", "\nOverflow in module KIVRON   at address 1F3A:0128\n",
       kExitRunTimeError},
      {"S\rA,B\r45.5%\r", "\nType mismatch in module KIVRON   at address 1F3A:0128\n",
       kExitRunTimeError},
      {"S\rA,B\r45\r1E39\r", "\nOverflow in module KIVRON   at address 1F3A:01B2\n",
       kExitRunTimeError},
      {"S\rA,B\r45", "\nInput past end of file in module KIVRON   at address 1F3A:0052\n",
       kExitRunTimeError},
      {"S\rA,B\r45\x03", "*Break*", kExitBreak},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Dialogue run(c.typed, redirected());
    EXPECT_EQ(run.status, c.status);
    const std::string& out = run.console.output();
    // Keeps the subtraction below from wrapping around when the output is shorter than the report.
    ASSERT_GE(out.size(), std::string(c.report).size());
    // Compares the end of the output, so the report must also be the last thing written, with no
    // request for a key after it.
    EXPECT_EQ(out.substr(out.size() - std::string(c.report).size()), c.report);
    EXPECT_EQ(run.console.keyWaits(), 0);  // redirected: no key wait
    // The console must have been put back at least once, whether an error or a break ended the
    // run.
    EXPECT_GE(run.console.restores(), 1);
  }
}

TEST(ProgramDriver, BreakOnTheConsoleShowsAfterTheTypedText) {
  Dialogue run("S\rA,B\r45\x03");
  EXPECT_EQ(run.status, kExitBreak);
  // No line break comes before the report, so it joins the 45 still being typed. The run-time
  // error in the next test does begin with one.
  EXPECT_EQ(run.console.direct(), "*Break*\r\nHit any key to return to system\r\n");
  EXPECT_EQ(run.console.keyWaits(), 1);
  // The latitude page: its question, then the answer and the report below it.
  EXPECT_EQ(run.console.row(1), "ENTER ANTENNA LATITUDE");
  EXPECT_EQ(run.console.row(2), "? 45*Break*");
  EXPECT_EQ(run.console.row(3), "Hit any key to return to system");
}

// The latitude 0 is accepted, so the failure belongs to the longitude, and the address is the one
// the redirected run reports for the same answer.
TEST(ProgramDriver, RunTimeErrorOnTheConsoleWaitsForAKey) {
  Dialogue run("S\rA,B\r0\r1E39\r");
  EXPECT_EQ(run.status, kExitRunTimeError);
  EXPECT_EQ(run.console.direct(),
            "\r\nOverflow in module KIVRON   at address 1F3A:01B2\r\n"
            "\r\nHit any key to return to system\r\n");
  EXPECT_EQ(run.console.keyWaits(), 1);
  EXPECT_EQ(run.console.row(2), "? 1E39");
  // Enter has already moved the cursor to row 3. The line break that opens the report leaves that
  // row empty and puts the text on row 4; the one before the key request empties row 5 in the same
  // way.
  EXPECT_EQ(run.console.row(3), "");
  EXPECT_EQ(run.console.row(4), "Overflow in module KIVRON   at address 1F3A:01B2");
  EXPECT_EQ(run.console.row(5), "");
  EXPECT_EQ(run.console.row(6), "Hit any key to return to system");
}

TEST(ProgramDriver, StartUpEntryIsWrittenBeforeTheWelcomePage) {
  // The list ends with a null pointer, as a process environment does. The unrelated entry in front
  // shows that the search goes on past names that do not match.
  const char* environment[] = {"HOME=/root", "NO87=  coprocessor off", nullptr};
  ScriptedKeys keys("S\rA,B\r45\r76.5\r", ScriptedKeys::Typing::OneByOne);
  MemoryConsole console(keys, redirected());
  RecordingSink printer;
  EXPECT_EQ(runDialogue(console, printer, environment), kExitNormal);
  // The blanks after "NO87=" are dropped and a line feed is added: 15 characters, the line feed
  // and the first 4 blanks of the welcome title make the 20 compared.
  EXPECT_EQ(console.output().substr(0, 20), "coprocessor off\n    ");
  // A value of nothing but blanks writes no line at all, so the output begins directly with the
  // title's 15 blanks and its W.
  const char* blank[] = {"NO87=   ", nullptr};
  ScriptedKeys keys2("S\rA,B\r45\r76.5\r", ScriptedKeys::Typing::OneByOne);
  MemoryConsole console2(keys2, redirected());
  runDialogue(console2, printer, blank);
  EXPECT_EQ(console2.output().substr(0, 16), "               W");
}

}  // namespace
}  // namespace kivron

namespace kivron {
namespace {

// The same run as Dialogue, with --aids for a fixed date.
struct AidsDialogue {
  // Unlike Dialogue, redirected by default, because most of these tests compare the whole text
  // with that of a plain run.
  explicit AidsDialogue(std::string_view typed, MemoryConsole::Options options = redirected())
      : keys(typed, ScriptedKeys::Typing::OneByOne), console(keys, options) {
    // The null catalogue selects the built-in one, as in Dialogue, so that the listings of both
    // can be compared byte for byte. The date is given here so that the heading does not depend on
    // the day the test runs.
    status = runDialogue(console, printer, nullptr, nullptr, AidsRequest{true, {2026, 12, 24}, {}});
  }
  ScriptedKeys keys;
  MemoryConsole console;
  RecordingSink printer;
  int status = -1;
};

// The listing's rows: the lines after the column headings up to the first empty line.
std::vector<std::string> rowLabels(const std::vector<std::string>& all, std::string_view headings) {
  // Lines before the headings are passed over and the first empty line after them ends the search,
  // so only the first table with these headings is read.
  std::vector<std::string> labels;
  bool inRows = false;
  for (const std::string& line : all) {
    if (line.rfind(headings, 0) == 0) {
      inRows = true;
    } else if (inRows && line.empty()) {
      break;
    } else if (inRows) {
      // The first 15 characters are the label column, just wide enough for "Alignment Point".
      labels.push_back(line.substr(0, 15));
    }
  }
  return labels;
}

std::string withoutTrailingBlanks(std::string text) {
  // For a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(ProgramDriverAids, OnTheScreenAfterTheUnchangedListing) {
  Dialogue plain(kParisTexas, redirected());
  AidsDialogue aids(kParisTexas);
  EXPECT_EQ(aids.status, kExitNormal);
  EXPECT_EQ(aids.printer.writeCount(), 0);
  const std::string& before = plain.console.output();
  const std::string& after = aids.console.output();
  ASSERT_GT(after.size(), before.size());
  // The plain output must be an exact prefix of the output with aids, which proves that the aids
  // are appended and change nothing ahead of them.
  EXPECT_EQ(after.substr(0, before.size()), before);
  const std::string added = after.substr(before.size());
  EXPECT_EQ(added.rfind("\nPOINTING AIDS FOR 2026-12-24 (UTC)\nMAGNETIC DECLINATION ", 0), 0u)
      << added;
  // One aids row per listed satellite, in listing order.
  const std::vector<std::string> listed =
      rowLabels(lines(before), "                                  AZIMUTH");
  std::vector<std::string> rows = rowLabels(lines(added), "SATELLITE    COMPASS");
  ASSERT_EQ(listed.size(), 46u);  // entries 1 to 53, less those below the horizon
  // Must hold before the loop, which indexes both lists with the same counter.
  ASSERT_EQ(rows.size(), listed.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Trailing blanks are removed on both sides, so the names and their order count, not the
    // padding of either table.
    EXPECT_EQ(withoutTrailingBlanks(rows[i]), withoutTrailingBlanks(listed[i]));
  }
}

TEST(ProgramDriverAids, OnThePrinterAfterTheUnchangedListing) {
  const char* const typed = "P\rPARIS, TEXAS\r33.7\r95.5\r";
  Dialogue plain(typed, redirected());
  AidsDialogue aids(typed);
  EXPECT_EQ(aids.status, kExitNormal);
  // The screen shows exactly what it shows without the aids.
  EXPECT_EQ(aids.console.output(), plain.console.output());
  const std::string& before = plain.printer.bytes();
  const std::string& after = aids.printer.bytes();
  ASSERT_GT(after.size(), before.size());
  EXPECT_EQ(after.substr(0, before.size()), before);
  // The printer gets CR LF line ends, and the aids must begin right where the plain listing stops.
  EXPECT_EQ(after.substr(before.size()).rfind("\r\nPOINTING AIDS FOR 2026-12-24 (UTC)\r\n", 0), 0u);
  EXPECT_EQ(after.find('\f', before.size()), std::string::npos);  // no page break of its own
}

TEST(ProgramDriverAids, OnTheTerminalTheListingScrollsUpToTheAids) {
  // Passes default options to undo the fixture's redirection. The text is longer than the window,
  // so the tests look at the bottom rows, where the end of the last table comes to rest.
  AidsDialogue aids(kParisTexas, MemoryConsole::Options{});
  EXPECT_EQ(aids.status, kExitNormal);
  // The last row of the aids, the mount's, stands above the cursor's empty row; the label
  // row stays blank.
  EXPECT_EQ(aids.console.row(22).substr(0, 15), "SATCOM C-1     ");
  EXPECT_EQ(aids.console.row(23).substr(0, 22), "AURORA 1         53.3W");
  EXPECT_EQ(aids.console.row(24), "");
  EXPECT_EQ(aids.console.row(25), "");
}

TEST(ProgramDriverAids, NothingListedStillGivesTheHeading) {
  // 85 degrees is above the limit of about 81.3, so the listing has no rows and neither have the
  // aids tables.
  AidsDialogue aids("S\rPOLE, NORTH\r85\r95.5\r");
  EXPECT_EQ(aids.status, kExitNormal);
  const std::string& output = aids.console.output();
  const std::size_t at = output.find("POINTING AIDS FOR 2026-12-24 (UTC)\n");
  ASSERT_NE(at, std::string::npos);
  // The column headings close each table: no satellite, no row.
  EXPECT_NE(output.find("AUTUMN OUTAGE\n\nMOUNT: ", at), std::string::npos) << output.substr(at);
  // The mount table's headings must be the very end of the output, which rules out rows as well as
  // any text after them.
  EXPECT_TRUE(output.ends_with("\nSATELLITE       MOTOR\n")) << output.substr(at);
}

}  // namespace
}  // namespace kivron
