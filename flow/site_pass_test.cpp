/*
 * Holds the listing rendered from a SiteResult against what the dialogue writes for the same site,
 * byte for byte, and pins down the catalogue pass on its own. In the comparisons one path renders
 * a result with textListing, while the other types the answers into runDialogue on an in-memory
 * console and collects what reaches the screen and the printer. The SitePass tests skip the text
 * and look at the entries and rows directly: where the catalogue ends, how many entries a pass
 * takes, and which values each row keeps.
 */
#include "flow/site_pass.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "flow/command_line.h"
#include "flow/program_driver.h"
#include "geometry/look_angles.h"
#include "listing/listing_formats.h"
#include "tests/support/listed_sites.h"
#include "tests/support/memory_console.h"
#include "tests/support/recording_sink.h"
#include "tests/support/scripted_keys.h"

namespace kivron {
namespace {

// What the dialogue writes for the site: standard output (redirected) and the printer.
struct DialogueListing {
  std::string screen;   // from the title on
  std::string printer;  // every byte
};

DialogueListing dialogueListing(const Site& site, bool printer, const AidsRequest& aids = {}) {
  // The answers go in the order the dialogue asks for them: destination (P for the printer, S for
  // the screen), place, latitude, longitude, each finished by a carriage return.
  const std::string typed = std::string(printer ? "P" : "S") + "\r" + site.place + "\r" +
                            site.latitude + "\r" + site.longitude + "\r";
  ScriptedKeys keys(typed, ScriptedKeys::Typing::OneByOne);
  MemoryConsole::Options options;
  options.inputRedirected = true;
  options.outputRedirected = true;
  MemoryConsole console(keys, options);
  RecordingSink device;
  EXPECT_EQ(runDialogue(console, device, nullptr, nullptr, aids), 0);
  DialogueListing listing;
  const std::string& out = console.output();
  // The questions come out on the same stream before the listing, so the screen text is cut at the
  // title. Without a title the screen stays empty and the caller's comparison fails.
  const std::size_t title = out.find("              TESSAROVIACAST");
  if (title != std::string::npos) listing.screen = out.substr(title);
  listing.printer = device.bytes();
  return listing;
}

TEST(ListingWithoutQuestions, TextIsTheDialoguesListingByteForByte) {
  for (const Site& site : kSites) {
    SCOPED_TRACE(std::string(site.place) + " " + site.latitude + " " + site.longitude);
    const SiteResult result = resultFor(site);
    // A pass that failed still holds the rows listed before the failure, so this is ruled out
    // before any text is compared.
    ASSERT_FALSE(result.failure);
    EXPECT_EQ(textListing(result, false), dialogueListing(site, false).screen);
    EXPECT_EQ(textListing(result, true), dialogueListing(site, true).printer);
  }
}

TEST(ListingWithoutQuestions, PlaceLeftOutLeavesThePlaceLineBlank) {
  CommandLine line;
  line.latitude = "33.7";
  line.longitude = "95.5";
  const SiteResult result = passOverCatalogue(std::get<SiteLocation>(siteFromOptions(line, false)),
                                              builtInCatalogueEntries());
  const std::string text = textListing(result, false);
  // Only the place line is exchanged below, so this site must have the same latitude and longitude
  // as the one typed above.
  const std::string withPlace = textListing(resultFor(kSites[0]), false);
  const std::string placeLine = "PARIS, TEXAS                   LATITUDE    LONGITUDE \n";
  const std::string blankLine = std::string(30, ' ') + " LATITUDE    LONGITUDE \n";
  // Stops the test here if the line is absent, since replace would throw for a position of npos.
  ASSERT_NE(withPlace.find(placeLine), std::string::npos);
  std::string expected = withPlace;
  expected.replace(withPlace.find(placeLine), placeLine.size(), blankLine);
  EXPECT_EQ(text, expected);
}

TEST(ListingWithoutQuestions, AidsAreTheDialoguesByteForByte) {
  for (const CalendarDate& day : kAidsDays) {
    for (const Site& site : kSites) {
      SCOPED_TRACE(dayName(day) + " " + site.place + " " + site.latitude + " " + site.longitude);
      const SiteResult result = resultFor(site, aidsOn(day));
      ASSERT_TRUE(result.aids);
      const AidsRequest aids{true, day, {}};
      EXPECT_EQ(textListing(result, false), dialogueListing(site, false, aids).screen);
      EXPECT_EQ(textListing(result, true), dialogueListing(site, true, aids).printer);
    }
  }
}

TEST(SitePass, BuiltInCatalogueStopsBeforeTheSentinel) {
  const CatalogueEntries entries = builtInCatalogueEntries();
  ASSERT_EQ(entries.size(), 64u);
  EXPECT_EQ(entries.front().label, "Alignment Point");
  EXPECT_EQ(entries.back().label, "ECS-2");
}

TEST(SitePass, TakesAtMost360Entries) {
  CatalogueEntries entries(1, builtInCatalogueEntries().front());
  // With the alignment point in front this makes 401 entries, of which the pass takes 360. SAT i
  // stands at index i + 1, so the last one taken, index 359, is SAT 358, with a pass counter of
  // 360.
  for (int i = 0; i < 400; ++i) entries.push_back({"SAT " + std::to_string(i), 95.5f});
  SiteLocation site;
  site.placeName = "A";
  site.latitudeText = "33.7";
  site.latitude = 33.7f;
  site.longitude = 95.5f;
  const SiteResult result = passOverCatalogue(site, entries);
  ASSERT_EQ(result.satellites.size(), 360u);  // every one is on the site's meridian
  EXPECT_EQ(result.satellites.back().entry.label, "SAT 358");
  EXPECT_EQ(result.satellites.back().passCounter, 360.0f);
}

// Satellites that share a slot take the evaluation of the first one again: each row must be
// what its own evaluation gives, to the bit, wherever the shared slots stand in the order.
TEST(SitePass, SharedSlotsListAsTheirOwnEvaluations) {
  CatalogueEntries entries(1, builtInCatalogueEntries().front());
  // The 85 degree slot repeats both directly and after other slots. Labels run from SAT 1 to SAT
  // 9; the alignment point and the first seven make the eight rows expected below. 0 and -0
  // compare equal although their bits differ.
  for (const float longitude : {85.0f, 85.0f, 99.0f, 85.0f, 101.0f, 99.0f, 85.0f, 0.0f, -0.0f}) {
    entries.push_back({"SAT " + std::to_string(entries.size()), longitude});
  }
  SiteLocation site;
  site.placeName = "A";
  site.latitudeText = "33.7";
  site.latitude = 33.7f;
  site.longitude = 95.5f;
  const SiteResult result = passOverCatalogue(site, entries);
  const SiteQuantities quantities = prepareSite(site.latitude, site.longitude, site.latitudeText);
  ASSERT_EQ(result.satellites.size(), 8u);  // 0 and -0 degrees west are below the horizon
  for (const ListedSatellite& listed : result.satellites) {
    SCOPED_TRACE(listed.entry.label);
    // The alignment row's entry already carries the site's longitude, put there by the pass, so
    // evaluating the listed entry is right for that row too.
    const EntryEvaluation own = evaluateEntry(quantities, listed.entry);
    // Comparing the bits tells 0 from -0, which float equality would let through.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(listed.evaluation.angles.azimuth),
              std::bit_cast<std::uint32_t>(own.angles.azimuth));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(listed.evaluation.angles.elevation),
              std::bit_cast<std::uint32_t>(own.angles.elevation));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(listed.evaluation.angles.rangeMiles),
              std::bit_cast<std::uint32_t>(own.angles.rangeMiles));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(listed.evaluation.angles.rangeKm),
              std::bit_cast<std::uint32_t>(own.angles.rangeKm));
  }
}

}  // namespace
}  // namespace kivron
