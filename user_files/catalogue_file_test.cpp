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
  const CatalogueLoad load = readCatalogueFile(
      "\xEF\xBB\xBFlabel,longitude\r\nGALAXY 3,93.5\r\n\r\n\"SES, ASTRA\",19.2E\n", "mine.csv",
      false, kAlignmentPoint);
  EXPECT_EQ(load.messages, "");
  ASSERT_EQ(load.entries.size(), 3u);
  EXPECT_EQ(load.entries[0].label, "Alignment Point");
  EXPECT_EQ(load.entries[1].label, "GALAXY 3");
  EXPECT_EQ(load.entries[2].label, "SES, ASTRA");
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
  EXPECT_EQ(readCatalogueFile("label,longitude\n\n", "empty.csv", false, kAlignmentPoint).messages,
            "kivron: empty.csv: no satellites\n");
  std::string satellites;
  for (int i = 1; i <= 359; ++i) satellites += "SAT " + std::to_string(i) + ",90\n";
  EXPECT_TRUE(readCatalogueFile(satellites, "full.csv", false, kAlignmentPoint).accepted());
  EXPECT_EQ(
      readCatalogueFile(satellites + "ONE MORE,90\n", "full.csv", false, kAlignmentPoint).messages,
      "kivron: full.csv line 360: more than 359 satellites; a pass takes at most 360 "
      "entries\n");
}

TEST(CatalogueFile, UnreadableFileIsNamed) {
  const CatalogueLoad load = loadCatalogueFile("/no/such/catalogue.csv", false, kAlignmentPoint);
  EXPECT_EQ(load.messages,
            "kivron: --catalogue '/no/such/catalogue.csv': No such file or "
            "directory\n");
}

// The printer's page break is keyed to the 53rd entry of the pass, whatever it holds: with a
// catalogue of one's own it comes before the 52nd satellite of the file, if that is listed.
TEST(CatalogueFile, DialogueWalksItAndBreaksThePrintedPageAtEntry53) {
  std::string satellites;
  for (int i = 1; i <= 60; ++i) satellites += "SAT " + std::to_string(i) + ",95.5\n";
  const CatalogueLoad load = readCatalogueFile(satellites, "mine.csv", false, kAlignmentPoint);
  ASSERT_TRUE(load.accepted());
  ScriptedKeys keys("P\rPARIS, TEXAS\r33.7\r95.5\r", ScriptedKeys::Typing::OneByOne);
  MemoryConsole::Options options;
  options.inputRedirected = true;
  options.outputRedirected = true;
  MemoryConsole console(keys, options);
  RecordingSink printer;
  ASSERT_EQ(runDialogue(console, printer, nullptr, &load.entries), 0);
  const std::string& bytes = printer.bytes();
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
