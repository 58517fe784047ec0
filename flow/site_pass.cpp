#include "flow/site_pass.h"

#include <algorithm>
#include <optional>
#include <vector>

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
    aided.push_back({satellite.entry.label, satellite.entry.longitude,
                     satellite.evaluation.angles.azimuth, satellite.evaluation.angles.elevation});
  }
  return aided;
}

}  // namespace

CatalogueEntries builtInCatalogueEntries() {
  // The entries the reader hands out from the start of each built-in text, taken straight
  // from the texts as they were cut when the program was compiled.
  CatalogueEntries entries;
  entries.reserve(kCatalogueEntryCount);
  for (const CutEntry& cut : cutCatalogue()) {
    if (textsEqual(cut.label, kSentinelLabel)) break;
    CatalogueEntry& entry = entries.emplace_back();
    entry.label = cut.label;
    entry.longitude = cut.longitude;
  }
  return entries;
}

SiteResult passOverCatalogue(const SiteLocation& site, std::span<const CatalogueEntry> entries,
                             const PassRequest& request) {
  SiteResult result;
  passOverCatalogue(site, entries, request, result);
  return result;
}

void passOverCatalogue(const SiteLocation& site, std::span<const CatalogueEntry> entries,
                       const PassRequest& request, SiteResult& result) {
  result.placeName = site.placeName;
  result.regionName = site.regionName;
  result.latitude = site.latitude;
  result.longitude = site.longitude;
  result.arc.clear();
  result.aids.reset();
  result.failure.reset();
  // The rows are written over those of the last pass, their labels' room used again, and
  // the ones left over dropped at the end.
  std::size_t listed = 0;
  auto list = [&](float passCounter, const CatalogueEntry& entry,
                  const EntryEvaluation& evaluation) {
    if (listed < result.satellites.size()) {
      ListedSatellite& row = result.satellites[listed];
      row.passCounter = passCounter;
      row.entry.label.assign(entry.label);
      row.entry.longitude = entry.longitude;
      row.evaluation = evaluation;
    } else {
      result.satellites.push_back({passCounter, entry, evaluation});
    }
    ++listed;
  };
  // The entries a pass takes: the pass never takes one while its counter is above
  // kPassLimit. The first is the alignment point, always on the site's own meridian.
  const std::size_t taken = std::min(entries.size(), static_cast<std::size_t>(kPassLimit));
  CatalogueEntry alignment;
  if (taken > 0) alignment = {entries[0].label, site.longitude};
  thread_local std::vector<EntryEvaluation> evaluations;
  std::size_t evaluated = 0;
  // The evaluated entries in order, each listed one copied into the rows; once only.
  bool rowsListed = false;
  auto listEvaluated = [&] {
    if (rowsListed) return;
    rowsListed = true;
    float passCounter = 1.0f;
    for (std::size_t i = 0; i < evaluated; ++i) {
      if (evaluations[i].outcome == EntryOutcome::Listed) {
        list(passCounter, i == 0 ? alignment : entries[i], evaluations[i]);
      }
      passCounter = static_cast<float>(Extended{passCounter} + 1);
    }
  };
  try {
    // What every entry shares is worked out once per site, the typed latitude's sign
    // included; the computation may run with 0.02 for a zero latitude.
    const SiteQuantities quantities = prepareSite(site.latitude, site.longitude, site.latitudeText);
    // Room for every entry at once: the rows are never moved as they are added.
    result.satellites.reserve(taken);
    evaluations.resize(taken);
    if (taken > 0) {
      evaluations[0] = evaluateEntry(quantities, alignment);
      evaluated = 1;
      std::size_t rest = 0;
      try {
        evaluateEntries(quantities, entries.subspan(1, taken - 1),
                        std::span(evaluations).subspan(1), rest);
      } catch (const FatalError&) {
        evaluated += rest;
        throw;
      }
      evaluated += rest;
    }
    listEvaluated();
    result.satellites.resize(listed);
    // From the latitude as entered: the arc's own evaluations substitute for a zero one, and
    // the aids take it as the dialogue gives them.
    if (request.arc) {
      result.arc = geostationaryArc(site.latitude, site.longitude, site.latitudeText);
    }
    if (request.aidsDate) {
      // The declination a polar mount is set to: the one the listing states with its
      // alignment point.
      std::optional<double> declination;
      if (!result.satellites.empty() && result.satellites.front().passCounter == 1.0f) {
        declination = result.satellites.front().evaluation.declination;
      }
      result.aids =
          computePointingAids(*request.aidsDate, site.latitude, site.longitude,
                              aidedSatellitesOf(result.satellites), request.dish, declination);
    }
  } catch (const FatalError& error) {
    listEvaluated();
    result.satellites.resize(listed);
    result.failure = error;
  }
}

}  // namespace kivron
