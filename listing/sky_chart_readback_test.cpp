// The sky chart read back by an XML parser: a label for every row of the text listing, with
// the row's figures, and the aids' compass bearings as their text form gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "listing/listing_formats.h"
#include "tests/support/listed_sites.h"

namespace kivron {
namespace {

// The rows of a screen listing, each as its label, azimuth and (but for the alignment point)
// elevation, in the characters the listing shows.
std::vector<std::vector<std::string>> listingRows(const std::string& listing) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(listing);
  std::string line;
  std::string previous;
  bool pastHeadings = false;
  auto field = [](const std::string& of, std::size_t from, std::size_t length) {
    std::string text = of.substr(from, length);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  while (std::getline(lines, line)) {
    if (line.find("AZIMUTH") != std::string::npos) {
      pastHeadings = true;
    } else if (pastHeadings && line.size() >= 41 && line.compare(25, 4, "WEST") == 0) {
      std::vector<std::string> row{field(line, 0, 17), field(line, 36, 5)};
      // A longitude too long for its columns pushes "WEST" and the rest onto a second line.
      if (row[0].empty()) row[0] = field(previous, 0, 17);
      if (line.size() >= 52 && line[51] != ' ') row.push_back(field(line, 48, 4));
      rows.push_back(row);
    }
    previous = line;
  }
  return rows;
}

// The chart's labels, in the order of the listing's rows: the alignment point, then the
// satellites by their entry numbers.
std::vector<std::vector<std::string>> chartLabels(const pugi::xml_document& chart) {
  std::vector<std::pair<int, std::vector<std::string>>> labels;
  for (const pugi::xpath_node& group : chart.select_nodes("//g[starts-with(@id, 'label-')]")) {
    const std::string id = group.node().attribute("id").as_string();
    const std::string entry = id.substr(6);
    std::vector<std::string> texts;
    for (const pugi::xml_node text : group.node().children("text")) {
      texts.emplace_back(text.child_value());
    }
    labels.emplace_back(entry == "alignment" ? 1 : std::stoi(entry), texts);
  }
  std::sort(labels.begin(), labels.end());
  std::vector<std::vector<std::string>> rows;
  rows.reserve(labels.size());
  for (auto& label : labels) rows.push_back(std::move(label.second));
  return rows;
}

// The chart that --format svg writes comes from the listing's own pass: a label for every row
// of the listing, with the row's figures, for the built-in catalogue and for one's own.
TEST(ListingAsChart, LabelsAreTheListingsRows) {
  const ListingFormat* svg = findListingFormat("svg");
  ASSERT_NE(svg, nullptr);
  CatalogueEntries ownCatalogue(1, builtInCatalogueEntries().front());
  ownCatalogue.push_back({"MY BIRD", 93.5f});
  ownCatalogue.push_back({"*EASTERN BIRD", 340.8f});  // 19.2 east; a star stands out
  ownCatalogue.push_back({"FAR WEST", 170.0f});
  for (const bool own : {false, true}) {
    for (const Site& site : kSites) {
      SCOPED_TRACE(std::string(own ? "own catalogue, " : "") + site.place + " " + site.latitude +
                   " " + site.longitude);
      CommandLine line;
      line.place = site.place;
      line.latitude = site.latitude;
      line.longitude = site.longitude;
      const SiteLocation location = std::get<SiteLocation>(siteFromOptions(line, false));
      const CatalogueEntries entries = own ? ownCatalogue : builtInCatalogueEntries();
      const SiteResult listed = passOverCatalogue(location, entries);
      EXPECT_TRUE(listed.arc.empty());  // only when asked for
      PassRequest request;
      request.arc = svg->drawsArc;
      const SiteResult charted = passOverCatalogue(location, entries, request);
      EXPECT_EQ(charted.arc.empty(), charted.satellites.empty());

      std::string out;
      svg->writeStart(out, FormatOptions{});
      svg->writeSite(out, charted, FormatOptions{});
      svg->writeEnd(out, FormatOptions{});
      pugi::xml_document chart;
      const pugi::xml_parse_result parsed = chart.load_string(out.c_str());
      ASSERT_TRUE(parsed) << parsed.description();
      EXPECT_EQ(chartLabels(chart), listingRows(textListing(listed, false)));
    }
  }
}

// The chart with the aids: their date, the magnetic-north arrow, each label's compass
// bearing, motor angle and (for an offset dish) the elevation on its scale as the text form
// gives them, and the mount's settings in the words of the text's mount heading; after the
// model's years, neither arrow nor bearings.
TEST(ListingAsChart, AidsShowTheTextsFigures) {
  const ListingFormat* svg = findListingFormat("svg");
  for (const CalendarDate& day : kAidsDays) {
    for (const Site& site : {kSites[0], kSites[1], kSites[3]}) {
      for (const bool offset : {false, true}) {
        SCOPED_TRACE(dayName(day) + " " + site.place + (offset ? ", offset dish" : ""));
        PassRequest request = aidsOn(day);
        request.arc = true;
        if (offset) request.dish.offsetAngle = 22.0;
        const SiteResult result = resultFor(site, request);
        const AidsText text = aidsText(textListing(result, false));
        std::string out;
        svg->writeSite(out, result, FormatOptions{});
        pugi::xml_document chart;
        ASSERT_TRUE(chart.load_string(out.c_str()));
        EXPECT_TRUE(chart.select_node(("//text[text()='" + text.date + "']").c_str()));
        const bool usable = text.declinationWords.rfind("NONE", 0) != 0;
        EXPECT_EQ(static_cast<bool>(chart.select_node("//g[@id='magnetic-north']")), usable);
        // Without a compass, the text's heading line says why on the chart too.
        if (!usable) {
          EXPECT_TRUE(chart.select_node(
              ("//text[text()=\"MAGNETIC DECLINATION " + text.declinationWords + "\"]").c_str()));
        }
        ASSERT_EQ(text.mountHeading.size(), offset ? 3u : 2u);
        std::string mount;
        for (const std::string& line : text.mountHeading)
          mount += (mount.empty() ? "" : "; ") + line;
        const pugi::xpath_node mountLine = chart.select_node("//g[@id='mount']/text");
        ASSERT_TRUE(mountLine);
        EXPECT_EQ(mountLine.node().child_value(), mount);

        const std::vector<std::vector<std::string>> labels = chartLabels(chart);
        ASSERT_EQ(labels.size(), text.rows.size());
        for (std::size_t i = 0; i < labels.size(); ++i) {
          SCOPED_TRACE(labels[i].front());
          const AidsText::Row& row = text.rows[i];
          // The listing's figures (the alignment point has no elevation), then the aids'.
          std::vector<std::string> aids(labels[i].begin() + (i == 0 ? 2 : 3), labels[i].end());
          std::vector<std::string> expected;
          if (usable) expected.push_back(row.compass.substr(row.compass.find_first_not_of(' ')));
          expected.push_back(row.motor);
          if (offset) expected.push_back(row.scale);
          EXPECT_EQ(aids, expected);
          EXPECT_FALSE(row.motor.empty());
          EXPECT_EQ(row.scale.empty(), !offset);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kivron
