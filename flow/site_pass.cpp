#include "flow/site_pass.h"

#include "geometry/geostationary_arc.h"
#include "geometry/look_angles.h"
#include "geometry/satellite_catalogue.h"

namespace kivron {
namespace {

constexpr std::string_view kSentinelLabel = "NOMORE";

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
  float latitude = site.latitude;  // the computation may substitute 0.02 for a zero
  float passCounter = 1.0f;
  try {
    for (const CatalogueEntry& stored : entries) {
      if (passCounter > kPassLimit) break;
      CatalogueEntry entry = stored;
      // The first entry is the alignment point: always on the site's own meridian.
      if (passCounter == 1.0f) entry.longitude = site.longitude;
      const EntryEvaluation evaluation =
          evaluateEntry(latitude, site.longitude, site.latitudeText, entry);
      if (evaluation.outcome == EntryOutcome::Listed) {
        result.satellites.push_back({passCounter, std::move(entry), evaluation});
      }
      passCounter = static_cast<float>(static_cast<long double>(passCounter) + 1.0L);
    }
    // From the latitude as entered: the arc's own evaluations substitute for a zero one.
    if (request.arc)
      result.arc = geostationaryArc(site.latitude, site.longitude, site.latitudeText);
  } catch (const FatalError& error) {
    result.failure = error;
  }
  return result;
}

}  // namespace kivron
