/*
 * Checks how a user's catalogue in any of three formats becomes entries or messages, and how the
 * dialogue then walks those entries. Most cases pass a text in memory to readCatalogueFile and
 * compare the whole message string, so wording, order and line numbers are all pinned. One case
 * goes through loadCatalogueFile with a path that does not exist, and one hands the loaded entries
 * to runDialogue and searches what reached the printer. The alignment point is entry 0, so a file
 * of n satellites gives n + 1 entries.
 */
#include "user_files/catalogue_file.h"

#include <gtest/gtest.h>

#include <string>

#include "flow/program_driver.h"
#include "tests/support/memory_console.h"
#include "tests/support/scripted_keys.h"

namespace kivron {
namespace {

const CatalogueEntry kAlignmentPoint{"Alignment Point", 180.0f};

TEST(CatalogueFile, SatellitesFollowTheAlignmentPoint) {
  // One text carries a byte-order mark, a header row, CR LF ends and an empty line, none of which
  // may add an entry or a message, and a quoted label whose comma must not split it.
  const CatalogueLoad load = readCatalogueFile(
      "\xEF\xBB\xBFlabel,longitude\r\nGALAXY 3,93.5\r\n\r\n\"SES, ASTRA\",19.2E\n", "mine.csv",
      false, kAlignmentPoint);
  EXPECT_EQ(load.messages, "");
  // An assertion rather than an expectation: the lines below index up to entries[2].
  ASSERT_EQ(load.entries.size(), 3u);
  EXPECT_EQ(load.entries[0].label, "Alignment Point");
  EXPECT_EQ(load.entries[1].label, "GALAXY 3");
  EXPECT_EQ(load.entries[2].label, "SES, ASTRA");
  // Longitudes are held in degrees west, so 19.2E becomes 360 - 19.2 = 340.8, and the value must
  // equal that float exactly.
  EXPECT_EQ(load.entries[2].longitude, 340.8f);
}

TEST(CatalogueFile, EveryBadLineHasItsMessage) {
  const CatalogueLoad load = readCatalogueFile(
      "GALAXY 3,93.5\n"
      "NO LONGITUDE\n" +
          std::string(256, 'L') +
          ",1\n"
          "label,longitude\n"
          "X,19.2N\n"
          "Y,400\n"
          "\xFF,1\n",
      "mine.csv", true, kAlignmentPoint);
  EXPECT_EQ(load.messages,
            "kivron: mine.csv line 2: not two fields, label,longitude\n"
            "kivron: mine.csv line 3: the label is longer than 255 characters\n"
            "kivron: mine.csv line 4: a header row after the first line\n"
            "kivron: mine.csv line 5: the longitude is not a number (degrees west, or with E "
            "or W after it)\n"
            "kivron: mine.csv line 6: the longitude is not from 0 to 360 degrees west\n"
            "kivron: mine.csv line 7: a character outside the PC character set: '\\xFF,1'\n");
  EXPECT_FALSE(load.accepted());
}

TEST(CatalogueFile, RefusedWhenThePassCouldNotTakeItWhole) {
  // Neither a header nor an empty line counts as a satellite. The message has no line number
  // because it concerns the file as a whole.
  EXPECT_EQ(readCatalogueFile("label,longitude\n\n", "empty.csv", false, kAlignmentPoint).messages,
            "kivron: empty.csv: no satellites\n");
  std::string satellites;
  // 359 satellites and the alignment point fill the pass of 360 exactly. They all share longitude
  // 90, so equal longitudes are no ground for refusal.
  for (int i = 1; i <= 359; ++i) satellites += "SAT " + std::to_string(i) + ",90\n";
  EXPECT_TRUE(readCatalogueFile(satellites, "full.csv", false, kAlignmentPoint).accepted());
  EXPECT_EQ(
      readCatalogueFile(satellites + "ONE MORE,90\n", "full.csv", false, kAlignmentPoint).messages,
      "kivron: full.csv line 360: more than 359 satellites; a pass takes at most 360 "
      "entries\n");
}

TEST(CatalogueFile, UnreadableFileIsNamed) {
  // The end of the message is the system's own wording for a missing file, so the test depends on
  // that wording.
  const CatalogueLoad load = loadCatalogueFile("/no/such/catalogue.csv", false, kAlignmentPoint);
  EXPECT_EQ(load.messages,
            "kivron: --catalogue '/no/such/catalogue.csv': No such file or "
            "directory\n");
}

// The printer's page break is keyed to the 53rd entry of the pass, whatever it holds: with a
// catalogue of one's own it comes before the 52nd satellite of the file, if that is listed.
TEST(CatalogueFile, DialogueWalksItAndBreaksThePrintedPageAtEntry53) {
  std::string satellites;
  // Entry 53 is the alignment point plus 52 satellites, so sixty leave rows on both sides of the
  // break.
  for (int i = 1; i <= 60; ++i) satellites += "SAT " + std::to_string(i) + ",95.5\n";
  const CatalogueLoad load = readCatalogueFile(satellites, "mine.csv", false, kAlignmentPoint);
  ASSERT_TRUE(load.accepted());
  // Each answer ends in CR. The station's 95.5 is the satellites' own longitude, which puts them
  // due south and well above the horizon at latitude 33.7, so they can be listed.
  ScriptedKeys keys("P\rPARIS, TEXAS\r33.7\r95.5\r", ScriptedKeys::Typing::OneByOne);
  MemoryConsole::Options options;
  options.inputRedirected = true;
  options.outputRedirected = true;
  MemoryConsole console(keys, options);
  RecordingSink printer;
  // The entries go in by pointer, so load has to outlive the run.
  ASSERT_EQ(runDialogue(console, printer, nullptr, &load.entries), 0);
  const std::string& bytes = printer.bytes();
  // Ends with the start of a row, so the match proves that SAT 52 comes directly under the new
  // page's heading.
  const std::string pageBreak =
      "\f\r\n\f\r\n\r\n"
      "                                  AZIMUTH     ELEVATION   RANGEM     RANGEK\r\n"
      "SAT 52 ";
  EXPECT_NE(bytes.find("\r\nSAT 51 "), std::string::npos);
  EXPECT_NE(bytes.find(pageBreak), std::string::npos);
  EXPECT_NE(bytes.find("\r\nSAT 60 "), std::string::npos);
  EXPECT_EQ(bytes.find("GALAXY"), std::string::npos);  // no built-in satellite
}

}  // namespace
}  // namespace kivron

namespace kivron {
namespace {

const CatalogueEntry kPoint{"Alignment Point", 180.0f};

TEST(CatalogueFormats, RecognisedByContent) {
  // The near misses matter most. "S19.2E,19.2E" has a comma where a code needs a blank or the end,
  // and "A B,5W" starts like another kind of source but has a comma on its line, so both are CSV.
  // An empty text falls through to CSV as well.
  struct Case {
    const char* text;
    CatalogueFormat format;
  } cases[] = {
      {"GALAXY 3,93.5\n", CatalogueFormat::Csv},
      {"label,longitude\nS1,5W\n", CatalogueFormat::Csv},
      {"S19.2E,19.2E\n", CatalogueFormat::Csv},  // a CSV label that looks like a code
      {"A B,5W\n", CatalogueFormat::Csv},
      {"", CatalogueFormat::Csv},
      {"\xEF\xBB\xBF <?xml version=\"1.0\"?><satellites/>", CatalogueFormat::ReceiverList},
      {"\n  <satellites>\n", CatalogueFormat::ReceiverList},
      {"# Sources\nS19.2E Astra\n", CatalogueFormat::SourcesList},
      {"\nS19.2E\tAstra\n", CatalogueFormat::SourcesList},
      {"S5W Amos\n", CatalogueFormat::SourcesList},
      {"C       DVB-C\nS5W Amos\n", CatalogueFormat::SourcesList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(recogniseCatalogue(c.text), c.format);
  }
}

// The same satellites in the three formats give the same entries, to the last bit of each
// longitude; names are kept whole, however long.
TEST(CatalogueFormats, TheSameSatellitesInEachFormat) {
  const char* csv =
      "\"19.2E Astra 1KR/1L/1M/1N\",19.2E\n"
      "30.0W Hispasat,30W\n"
      "0.0 Greenwich,0\n"
      "180.0E Far East,180.0E\n"
      "97.3W Galaxy 19,97.3\n";
  // Positions are tenths of a degree, east positive: 192 is 19.2E, or 340.8 west, and -973 is 97.3
  // west. The nested transponder must be passed over, and the blanks around the last name dropped.
  const char* xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<satellites>\n"
      "  <sat name=\"19.2E Astra 1KR/1L/1M/1N\" flags=\"0\" position=\"192\">\n"
      "    <transponder frequency=\"10729000\" symbol_rate=\"22000000\"/>\n"
      "  </sat>\n"
      "  <sat name=\"30.0W Hispasat\" flags=\"0\" position=\"-300\"/>\n"
      "  <sat name=\"0.0 Greenwich\" position=\"0\"/>\n"
      "  <sat name=\"180.0E Far East\" position=\"1800\"/>\n"
      "  <sat name=\" 97.3W Galaxy 19 \" position=\"-973\"/>\n"
      "</satellites>\n";
  // The code gives the longitude and the rest of the line the name, after blanks or a TAB. The C
  // and T lines must leave no entry and no message.
  const char* sources =
      "# Satellites\n"
      "\n"
      "S19.2E  19.2E Astra 1KR/1L/1M/1N\n"
      "C       DVB-C\n"
      "S30W    30.0W Hispasat\n"
      "S0E     0.0 Greenwich\n"
      "S180E   180.0E Far East\n"
      "T       DVB-T\n"
      "S97.3W\t97.3W Galaxy 19\n";
  // The CSV result is the reference for the other two formats, so it is checked first: agreement
  // with a failed load would prove nothing.
  const CatalogueLoad expected = readCatalogueFile(csv, "sats.csv", true, kPoint);
  ASSERT_EQ(expected.messages, "");
  ASSERT_EQ(expected.entries.size(), 6u);
  EXPECT_EQ(expected.entries[1].label, "19.2E Astra 1KR/1L/1M/1N");
  for (const char* text : {xml, sources}) {
    SCOPED_TRACE(text);
    const CatalogueLoad load = readCatalogueFile(text, "sats", true, kPoint);
    EXPECT_EQ(load.messages, "");
    ASSERT_EQ(load.entries.size(), expected.entries.size());
    for (std::size_t i = 0; i < load.entries.size(); ++i) {
      EXPECT_EQ(load.entries[i].label, expected.entries[i].label);
      // Exact equality on purpose: 192 tenths and the text "19.2E" must round to the same float,
      // whichever way each is worked out.
      EXPECT_EQ(load.entries[i].longitude, expected.entries[i].longitude) << i;
    }
  }
}

TEST(CatalogueFormats, EveryBadEntryNamesItsLine) {
  struct Case {
    std::string text;
    const char* messages;
  } cases[] = {
      {"<satellites>\n<sat name=\"A\" position=\"12\">\n</satellites>\n",
       "kivron: f line 3: malformed XML: mismatched tag\n"},
      {"<satellites>\n<sat name=\"A\" position=\"12\"/>\n<sat",
       "kivron: f line 3: malformed XML: unclosed token\n"},
      {"<?xml version=\"1.0\"?>\n<channels/>\n",
       "kivron: f line 2: not a receiver's satellite list: the root is <channels>, not "
       "<satellites>\n"},
      {"<satellites>\n</satellites>\n",
       "kivron: f line 1: the <satellites> list holds no <sat> element\n"},
      {"<satellites>\n<sat name=\"A\" position=\"5\"/>\n<sat name=\"B\"/>\n"
       "<sat name=\"C\" position=\"1801\"/>\n<sat name=\"D\" position=\"-19.2\"/>\n"
       "<sat position=\"5\"/>\n<sat name=\"&#x9B;2J\" position=\"5\"/>\n</satellites>\n",
       "kivron: f line 3: a sat without a position\n"
       "kivron: f line 4: the position '1801' is not whole tenths of a degree from -1800 to "
       "1800\n"
       "kivron: f line 5: the position '-19.2' is not whole tenths of a degree from -1800 to "
       "1800\n"
       "kivron: f line 6: a sat without a name\n"
       "kivron: f line 7: the name: a control character (such as ESC or CR), which a listing "
       "cannot show: '\\xC2\\x9B2J'\n"},
      {"# list\nS19.2X Foo\nS5E\nS400E Far\nS5E Good\n",
       "kivron: f line 2: the position 'S19.2X' is not S and degrees from 0 to 360 with E or W "
       "after them\n"
       "kivron: f line 3: no name after the position\n"
       "kivron: f line 4: the position 'S400E' is not S and degrees from 0 to 360 with E or W "
       "after them\n"},
      {"# only other sources\nC DVB-C\nT DVB-T\n", "kivron: f: no satellites\n"},
      {"A\x1B]0;TITLE\x07,5\n",
       "kivron: f line 1: a control character (such as ESC or CR), which a listing cannot "
       "show: 'A\\x1B]0;TITLE\\x07,5'\n"},
      {"GOOD,5\n" + std::string(5000, 'L') + ",5\n",
       "kivron: f line 2: longer than 4096 bytes: not a line of this file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CatalogueLoad load = readCatalogueFile(c.text, "f", true, kPoint);
    EXPECT_EQ(load.messages, c.messages);
  }
}

TEST(CatalogueFormats, MoreSatellitesThanThePassTakesAreRefused) {
  std::string xml = "<satellites>\n";
  std::string sources;
  for (int i = 0; i < 360; ++i) {
    xml += "<sat name=\"S" + std::to_string(i) + "\" position=\"-10\"/>\n";
    sources += "S1W  S" + std::to_string(i) + "\n";
  }
  xml += "</satellites>\n";
  EXPECT_EQ(readCatalogueFile(xml, "f", true, kPoint).messages,
            "kivron: f line 361: more than 359 satellites; a pass takes at most 360 entries\n");
  EXPECT_EQ(readCatalogueFile(sources, "f", true, kPoint).messages,
            "kivron: f line 360: more than 359 satellites; a pass takes at most 360 entries\n");
}

}  // namespace
}  // namespace kivron
