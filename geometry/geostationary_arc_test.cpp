#include "geometry/geostationary_arc.h"

#include <gtest/gtest.h>

#include <string>

#include "floor/text_to_number.h"
#include "geometry/look_angles.h"
#include "geometry/satellite_catalogue.h"

namespace kivron {
namespace {

struct Site {
  std::string latitudeText;
  float latitude;
  float longitude;
};

Site siteAt(const std::string& latitudeText, const std::string& longitudeText) {
  float longitude = storeSingle(textToNumber(longitudeText).value);
  if (longitude < 0) longitude = storeSingle(Extended{longitude} + 360);
  return {latitudeText, storeSingle(textToNumber(latitudeText).value), longitude};
}

TEST(GeostationaryArc, RunsFromHorizonToHorizonThroughTheMeridian) {
  const struct {
    const char* latitude;
    const char* longitude;
    float meridianAzimuth;
  } cases[] = {
      {"33.7", "95.5", 180},   // northern: the arc in the southern sky
      {"-33.9", "-151.2", 0},  // southern: in the northern sky
      {"0", "78.5", 180},      // the equator, taken as 0.02 north: through the zenith
      {"81.2", "10", 180},     // the last latitude that sees any of the arc
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.latitude) + " " + c.longitude);
    const Site site = siteAt(c.latitude, c.longitude);
    const std::vector<LookAngles> arc =
        geostationaryArc(site.latitude, site.longitude, site.latitudeText);
    ASSERT_GE(arc.size(), 3u);
    for (const LookAngles* end : {&arc.front(), &arc.back()}) {
      EXPECT_GE(end->elevation, 0);
      EXPECT_LT(end->elevation, 0.001);
    }
    // East of the meridian first: a northern site sees the arc rise from the east, a
    // southern one from the east too, its bearings counted through north.
    EXPECT_LT(arc.front().azimuth < 180 ? arc.front().azimuth : arc.front().azimuth - 360,
              arc.back().azimuth < 180 ? arc.back().azimuth + 360 : arc.back().azimuth);
    // The elevation rises to the meridian and falls after it.
    std::size_t highest = 0;
    for (std::size_t i = 1; i < arc.size(); ++i) {
      if (arc[i].elevation > arc[highest].elevation) highest = i;
    }
    EXPECT_EQ(arc[highest].azimuth, c.meridianAzimuth);
    for (std::size_t i = 1; i < arc.size(); ++i) {
      if (i <= highest) {
        EXPECT_GE(arc[i].elevation, arc[i - 1].elevation) << i;
      } else {
        EXPECT_LE(arc[i].elevation, arc[i - 1].elevation) << i;
      }
    }
  }
}

TEST(GeostationaryArc, PassesThroughTheListedSatellitesBitForBit) {
  // At 95.5 west, every catalogue satellite at a whole or half degree lies on a step of
  // the arc, which the same arithmetic evaluates: its look angles are the listing's.
  const Site site = siteAt("33.7", "95.5");
  const std::vector<LookAngles> arc =
      geostationaryArc(site.latitude, site.longitude, site.latitudeText);
  CatalogueReader reader;
  int found = 0;
  for (std::size_t entry = 1; entry < kCatalogueEntryCount; ++entry) {
    const CatalogueEntry read = reader.readEntry();
    float latitude = site.latitude;
    const EntryEvaluation evaluation =
        evaluateEntry(latitude, site.longitude, site.latitudeText, read);
    if (entry == 1 || evaluation.outcome != EntryOutcome::Listed) continue;
    if (read.longitude * 2 != static_cast<float>(static_cast<int>(read.longitude * 2))) continue;
    SCOPED_TRACE(read.label);
    bool onArc = false;
    for (const LookAngles& point : arc) {
      onArc = onArc || (point.azimuth == evaluation.angles.azimuth &&
                        point.elevation == evaluation.angles.elevation);
    }
    EXPECT_TRUE(onArc);
    ++found;
  }
  EXPECT_EQ(found, 44);
}

TEST(GeostationaryArc, IsEmptyWhereNoneOfItClearsTheHorizon) {
  for (const char* latitude : {"81.3", "-85", "90"}) {
    SCOPED_TRACE(latitude);
    const Site site = siteAt(latitude, "95.5");
    EXPECT_TRUE(geostationaryArc(site.latitude, site.longitude, site.latitudeText).empty());
  }
}

TEST(GeostationaryArc, IsTheArcOfTheLongitudeWithinOneTurnWhateverItsSize) {
  // Beyond a few million degrees floats are further apart than the arc's steps: without the
  // reduction its walk never left the meridian. Each longitude here is a whole number of
  // turns from the one beside it.
  const struct {
    const char* longitude;
    float withinOneTurn;
  } cases[] = {
      {"815.5", 95.5f},  // two turns on: the same arc to the bit
      {"1e12", 144.0f}, {"1e13", 328.0f}, {"3.4e38", 224.0f}, {"-3.4e38", 136.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.longitude);
    const Site site = siteAt("33.7", c.longitude);
    const std::vector<LookAngles> arc =
        geostationaryArc(site.latitude, site.longitude, site.latitudeText);
    const std::vector<LookAngles> reduced =
        geostationaryArc(site.latitude, c.withinOneTurn, site.latitudeText);
    ASSERT_FALSE(reduced.empty());
    ASSERT_EQ(arc.size(), reduced.size());
    for (std::size_t i = 0; i < arc.size(); ++i) {
      EXPECT_EQ(arc[i].azimuth, reduced[i].azimuth) << i;
      EXPECT_EQ(arc[i].elevation, reduced[i].elevation) << i;
    }
  }
}

TEST(GeostationaryArc, LeavesTheSitesLatitudeAsItWas) {
  // evaluateEntry replaces a zero latitude for the rest of a run; the arc is no run.
  const float latitude = 0.0f;
  const std::vector<LookAngles> arc = geostationaryArc(latitude, 78.5f, "0");
  EXPECT_FALSE(arc.empty());
  EXPECT_EQ(latitude, 0.0f);
}

}  // namespace
}  // namespace kivron
