#include "flow/sky_chart_pass.h"

#include "console/text.h"
#include "geometry/geostationary_arc.h"
#include "geometry/look_angles.h"
#include "geometry/satellite_catalogue.h"

namespace kivron {
namespace {

// The listing's pass ends at the sentinel, which it does not evaluate, and never goes past
// 360 entries (program_driver.cpp holds the same two facts for the listing itself).
constexpr std::string_view kSentinelLabel = "NOMORE";
constexpr float kPassLimit = 360.0f;

}  // namespace

void addListedEntry(SkyChartInput& chart, float passCounter, const CatalogueEntry& entry,
                    const EntryEvaluation& evaluation) {
  const LookAngles& angles = evaluation.angles;
  if (passCounter == 1.0f) {
    chart.antennaDeclination = evaluation.declination;
    chart.alignmentPoint = SkyChartAlignmentPoint{entry.label, entry.longitude, angles.azimuth, {}};
    return;
  }
  chart.satellites.push_back(SkyChartSatellite{static_cast<int>(passCounter),
                                               entry.label,
                                               entry.longitude,
                                               angles.azimuth,
                                               angles.elevation,
                                               {}});
}

SkyChartInput skyChartOf(SiteLocation site) {
  SkyChartInput chart;
  chart.placeName = site.placeName;
  chart.regionName = site.regionName;
  chart.latitude = site.latitude;
  chart.longitude = site.longitude;
  chart.arc = geostationaryArc(site.latitude, site.longitude, site.latitudeText);

  CatalogueReader reader;
  float passCounter = 1.0f;
  while (!(passCounter > kPassLimit)) {
    CatalogueEntry entry = reader.readEntry();
    if (passCounter == 1.0f) entry.longitude = site.longitude;
    if (textsEqual(entry.label, kSentinelLabel)) break;
    const EntryEvaluation evaluation =
        evaluateEntry(site.latitude, site.longitude, site.latitudeText, entry);
    if (evaluation.outcome == EntryOutcome::Listed) {
      addListedEntry(chart, passCounter, entry, evaluation);
    }
    passCounter = static_cast<float>(static_cast<long double>(passCounter) + 1.0L);
  }
  return chart;
}

}  // namespace kivron
