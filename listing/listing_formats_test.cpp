#include "listing/listing_formats.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "floor/byte_sink.h"
#include "floor/gathering_sink.h"
#include "floor/output_channel.h"
#include "listing/alignment_listing.h"

namespace kivron {
namespace {

// A site of one listed satellite besides the alignment point, with texts that need care.
SiteResult siteNamed(Text place, Text region, Text label) {
  SiteResult site;
  site.placeName = std::move(place);
  site.regionName = std::move(region);
  site.latitude = 33.7f;
  site.longitude = 95.5f;
  EntryEvaluation point;
  point.outcome = EntryOutcome::Listed;
  point.angles.azimuth = 180.0f;
  point.declination = 5.470376f;
  // The counter 1 is what makes the writers treat this entry as the alignment point and leave out
  // its elevation and ranges. It goes in first because CSV and JSON take the site's declination
  // from the first satellite.
  site.satellites.push_back({1.0f, {"Alignment Point", 95.5f}, point});
  // Copying the point keeps its outcome and declination; only the angles are replaced.
  EntryEvaluation other = point;
  other.angles = {176.39870f, 50.75563f, 23000.1f, 37015.2f};
  site.satellites.push_back({32.0f, {std::move(label), 93.5f}, other});
  return site;
}

// The text has as many digits as the float needs and no more: 33.7 needs three, a third needs
// eight.
TEST(ListingFormats, ShortestDecimalReadsBackToTheSameFloat) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {33.7f, "33.7"},       {180.0f, "180"},
      {107.3f, "107.3"},     {-33.9f, "-33.9"},
      {0.0f, "0"},           {5.470376f, "5.470376"},
      {23000.1f, "23000.1"}, {1e38f, "1e+38"},
      {0.02f, "0.02"},       {1.0f / 3.0f, "0.33333334"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = shortestDecimal(c.value);
    EXPECT_EQ(text, c.text);
    const float back = std::strtof(text.c_str(), nullptr);
    // Comparing bits is stricter than ==, which would accept -0 for 0.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(c.value));
  }
}

// Under UTF-8 the ASCII of a text is copied in runs, eight bytes at a time: a PC character
// beyond ASCII is converted wherever it stands in a run, at its start, in the middle of a
// word of eight, across one, at the end.
TEST(ListingFormats, Utf8TextConvertsEveryCharacterWhereverItStands) {
  for (std::size_t length = 1; length <= 19; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string place(length, 'A');
      place[at] = '\x9A';  // the PC set's U with diaeresis
      std::string expected = place;
      expected.replace(at, 1, "\xC3\x9C");
      SCOPED_TRACE(std::to_string(length) + " at " + std::to_string(at));
      std::string csv;
      writeCsvRows(csv, siteNamed(place, "R", "L"), FormatOptions{false, true});
      EXPECT_EQ(csv.substr(0, csv.find(',')), expected);
    }
  }
  std::string csv;
  writeCsvRows(csv, siteNamed("\x9A\x9A" + std::string(9, 'B') + "\x9A", "R", "L"),
               FormatOptions{false, true});
  EXPECT_EQ(csv.substr(0, csv.find(',')), "\xC3\x9C\xC3\x9C" + std::string(9, 'B') + "\xC3\x9C");
}

TEST(ListingFormats, CsvQuotesOnlyWhatNeedsIt) {
  std::string csv;
  writeCsvRows(csv, siteNamed("PARIS, \"OLD\" TOWN", "TEXAS", "SES, ASTRA"), FormatOptions{});
  // TEXAS stays bare, while a comma or a quote puts the whole field in quotes and doubles the
  // inner ones. The three commas after 180 stand before the empty elevation, miles and kilometres.
  EXPECT_EQ(csv,
            "\"PARIS, \"\"OLD\"\" TOWN\",TEXAS,33.7,95.5,5.470376,Alignment Point,95.5,180,,,\r\n"
            "\"PARIS, \"\"OLD\"\" TOWN\",TEXAS,33.7,95.5,5.470376,\"SES, ASTRA\",93.5,176.3987,"
            "50.75563,23000.1,37015.2\r\n");
  std::string none;
  SiteResult empty;
  // The writer must return before it reads the declination, which it takes from the first
  // satellite.
  writeCsvRows(none, empty, FormatOptions{});
  EXPECT_EQ(none, "");  // nothing listed, no rows
}

TEST(ListingFormats, TextsOfThePcSetAsUtf8) {
  // The literals are broken after the code because a hex escape takes in every hex digit that
  // follows: the B and E of BER would become part of it.
  const SiteResult site = siteNamed(
      "M\x9A"
      "NCHEN",
      "\"Q\"\\\t",
      "\x9A"
      "BER");
  std::string json;
  // The options leave utf8 off, yet code 9A must come out as the two bytes C3 9C.
  writeJsonObject(json, site, FormatOptions{});
  const nlohmann::json object = nlohmann::json::parse(json);
  EXPECT_EQ(object.at("place"),
            "M\xC3\x9C"
            "NCHEN");
  EXPECT_EQ(object.at("region"), "\"Q\"\\\t");
  EXPECT_EQ(object.at("satellites").at(1).at("label"),
            "\xC3\x9C"
            "BER");
  // CSV and text follow the locale: UTF-8, or the PC codes as they are.
  std::string utf8;
  writeCsvRows(utf8, site, FormatOptions{false, true});
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(utf8.rfind("M\xC3\x9C"
                       "NCHEN,",
                       0),
            0u);
  std::string pc;
  writeCsvRows(pc, site, FormatOptions{false, false});
  EXPECT_EQ(pc.rfind("M\x9A"
                     "NCHEN,",
                     0),
            0u);
  std::string text;
  writeTextListing(text, site, FormatOptions{false, true});
  EXPECT_NE(text.find("\nM\xC3\x9C"
                      "NCHEN, "),
            std::string::npos);
  std::string printed;
  // With both options set, the printer wins over utf8.
  writeTextListing(printed, site, FormatOptions{true, true});
  EXPECT_NE(printed.find("\r\nM\x9A"
                         "NCHEN, "),
            std::string::npos);  // the printer: PC codes
}

// The text listing of a file of sites lays most rows out straight into its bytes; every row
// must be what the screen's column rules make of it: rows that keep to their columns, a label
// cut to 16 columns, a longitude too wide for its column, fields too wide for theirs (the "%"
// forms, the exponent form) and a negative azimuth, which must fall back to the rules.
TEST(ListingFormats, TextRowsAreThoseOfTheColumnRules) {
  SiteResult site = siteNamed("PARIS", "TEXAS", "GALAXY III");
  const EntryEvaluation listed = site.satellites.back().evaluation;
  struct Row {
    const char* label;
    float longitude;
    LookAngles angles;
  } rows[] = {
      {"SATCOM F3", 131.0f, {200.5f, 12.25f, 24000.0f, 38624.4f}},
      {"A LABEL OF MORE THAN SIXTEEN", 99.0f, {180.0f, 45.05f, 22999.5f, 37014.2f}},
      {"WIDE LONGITUDE", 123.4567f, {150.0f, 30.0f, 23500.0f, 37819.7f}},
      {"WIDE FIELDS", 5.0f, {1234.5f, 100.0f, 1234567.0f, 1.0e9f}},
      {"NEGATIVE", 275.5f, {-0.04f, -0.04f, -5.0f, 0.0f}},
      {"", 0.5f, {0.0f, 0.0f, 0.0f, 0.0f}},
  };
  float counter = 2.0f;
  for (const Row& row : rows) {
    EntryEvaluation evaluation = listed;
    evaluation.angles = row.angles;
    site.satellites.push_back({counter++, {row.label, row.longitude}, evaluation});
  }
  std::string text;
  writeTextListing(text, site, FormatOptions{false, false});
  // The same listing through the column rules alone, without its opening line feed.
  StringSink sink;
  {
    GatheringSink gathered(sink);
    PlainScreen screen(gathered);
    writeListing(screen, site);
    gathered.flush();
  }
  ASSERT_FALSE(sink.bytes().empty());
  EXPECT_EQ(text, sink.bytes().substr(1));
}

TEST(ListingFormats, OneTableOfFormats) {
  std::vector<std::string_view> names;
  for (const ListingFormat& format : listingFormats()) names.push_back(format.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"text", "csv", "json", "svg"}));
  // The lookup returns the address of the table's own row, not a copy, and it minds the case of
  // the name.
  EXPECT_EQ(findListingFormat("csv"), &listingFormats()[1]);
  EXPECT_EQ(findListingFormat("CSV"), nullptr);
  // Only the chart is a document of one site, and only it needs the arc of the pass.
  for (const ListingFormat& format : listingFormats()) {
    SCOPED_TRACE(format.name);
    EXPECT_EQ(format.oneSite, format.name == "svg");
    EXPECT_EQ(format.drawsArc, format.name == "svg");
  }
}

}  // namespace
}  // namespace kivron
