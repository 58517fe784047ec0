#include "flow/sky_chart_pass.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "floor/output_channel.h"
#include "floor/text_to_number.h"
#include "flow/program_driver.h"
#include "geometry/look_angles.h"
#include "listing/number_rendering.h"
#include "tests/support/recording_sink.h"

namespace kivron {
namespace {

SiteLocation siteAt(std::string_view latitudeText, std::string_view longitudeText) {
  SiteLocation site;
  site.placeName = "SITE";
  site.latitudeText = Text(latitudeText);
  site.latitude = storeSingle(textToNumber(latitudeText).value);
  site.longitude = storeSingle(textToNumber(longitudeText).value);
  if (site.longitude < 0) site.longitude = storeSingle(Extended{site.longitude} + 360);
  return site;
}

// The rows the listing writes for the site, each cut to its label and its azimuth field.
std::vector<std::string> listingRows(const SiteLocation& site) {
  RecordingSink sink;
  PlainScreen screen(sink);
  walkCatalogue(screen, site, builtInCatalogueEntries());
  std::vector<std::string> rows;
  std::istringstream lines(sink.bytes());
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() < 41 || line.compare(25, 4, "WEST") != 0) continue;  // a row has WEST
    std::string label = line.substr(0, 17);
    label.erase(label.find_last_not_of(' ') + 1);
    rows.push_back(label + "|" + line.substr(36, 5));
  }
  return rows;
}

// The same, from the chart's input.
std::vector<std::string> chartRows(const SkyChartInput& chart) {
  std::vector<std::string> rows;
  if (chart.alignmentPoint) {
    rows.push_back(chart.alignmentPoint->label + "|" +
                   std::string(renderMasked("###.#", chart.alignmentPoint->azimuth).view()));
  }
  for (const SkyChartSatellite& satellite : chart.satellites) {
    rows.push_back(satellite.label + "|" +
                   std::string(renderMasked("###.#", satellite.azimuth).view()));
  }
  return rows;
}

TEST(SkyChartPass, GathersEveryRowTheListingWrites) {
  const struct {
    const char* latitude;
    const char* longitude;
  } sites[] = {
      {"33.7", "95.5"},     // the README's site
      {"-33.9", "-151.2"},  // southern, west of the date line
      {"0", "76.5"},        // a zero latitude, taken as 0.02
      {"45", "-5"},         // east of Greenwich: the arc across the 0/360 meridian
      {"81.2", "95.5"},     // the last latitude with a listing
      {"81.3", "95.5"},     // nothing listed
  };
  for (const auto& s : sites) {
    SCOPED_TRACE(std::string(s.latitude) + " " + s.longitude);
    const SiteLocation site = siteAt(s.latitude, s.longitude);
    const SkyChartInput chart = skyChartOf(site);
    EXPECT_EQ(chartRows(chart), listingRows(site));
    // The site's figures as the heading shows them: a zero latitude stays zero.
    EXPECT_EQ(chart.latitude, site.latitude);
    EXPECT_EQ(chart.longitude, site.longitude);
    EXPECT_EQ(chart.antennaDeclination.has_value(), chart.alignmentPoint.has_value());
    EXPECT_EQ(chart.arc.empty(), !chart.alignmentPoint.has_value());
  }
}

TEST(SkyChartPass, KeepsTheEntryNumbersAndTheDeclination) {
  const SkyChartInput chart = skyChartOf(siteAt("33.7", "95.5"));
  ASSERT_TRUE(chart.antennaDeclination);
  EXPECT_EQ(std::string(renderMasked("##.#", *chart.antennaDeclination).view()), " 5.5");
  ASSERT_EQ(chart.satellites.size(), 45u);
  EXPECT_EQ(chart.satellites.front().entryNumber, 9);  // INTELSAT V, the first row
  EXPECT_EQ(chart.satellites.front().label, "INTELSAT V");
  EXPECT_EQ(chart.satellites.back().entryNumber, 53);  // AURORA 1, the last
  EXPECT_EQ(chart.alignmentPoint->longitude, 95.5f);
}

}  // namespace
}  // namespace kivron
