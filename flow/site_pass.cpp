#include "flow/site_pass.h"

#include "geometry/geostationary_arc.h"
#include "geometry/look_angles.h"
#include "geometry/satellite_catalogue.h"

namespace kivron {
namespace {

constexpr std::string_view kSentinelLabel = "NOMORE";

// The listed satellites as the pointing aids take them: label, longitude and true azimuth.
std::vector<AidedSatellite> aidedSatellitesOf(const std::vector<ListedSatellite>& listed) {
  std::vector<AidedSatellite> aided;
  aided.reserve(listed.size());
  for (const ListedSatellite& satellite : listed) {
    aided.push_back(
        {satellite.entry.label, satellite.entry.longitude, satellite.evaluation.angles.azimuth});
  }
  return aided;
}

}  // namespace

CatalogueEntries builtInCatalogueEntries() {
  CatalogueReader reader;
  CatalogueEntries entries;
  entries.reserve(kCatalogueEntryCount);
  for (;;) {
    CatalogueEntry entry = reader.readEntry();
    if (textsEqual(entry.label, kSentinelLabel)) return entries;
    entries.push_back(std::move(entry));
  }
}

SiteResult passOverCatalogue(const SiteLocation& site, std::span<const CatalogueEntry> entries,
                             const PassRequest& request) {
  SiteResult result;
  result.placeName = site.placeName;
  result.regionName = site.regionName;
  result.latitude = site.latitude;
  result.longitude = site.longitude;
  float passCounter = 1.0f;
  try {
    // What every entry shares is worked out once per site, the typed latitude's sign
    // included; the computation may run with 0.02 for a zero latitude.
    const SiteQuantities quantities = prepareSite(site.latitude, site.longitude, site.latitudeText);
    for (const CatalogueEntry& stored : entries) {
      if (passCounter > kPassLimit) break;
      CatalogueEntry entry = stored;
      // The first entry is the alignment point: always on the site's own meridian.
      if (passCounter == 1.0f) entry.longitude = site.longitude;
      const EntryEvaluation evaluation = evaluateEntry(quantities, entry);
      if (evaluation.outcome == EntryOutcome::Listed) {
        result.satellites.push_back({passCounter, std::move(entry), evaluation});
      }
      passCounter = static_cast<float>(static_cast<long double>(passCounter) + 1.0L);
    }
    // From the latitude as entered: the arc's own evaluations substitute for a zero one, and
    // the aids take it as the dialogue gives them.
    if (request.arc) {
      result.arc = geostationaryArc(site.latitude, site.longitude, site.latitudeText);
    }
    if (request.aidsDate) {
      result.aids = computePointingAids(*request.aidsDate, site.latitude, site.longitude,
                                        aidedSatellitesOf(result.satellites));
    }
  } catch (const FatalError& error) {
    result.failure = error;
  }
  return result;
}

}  // namespace kivron
