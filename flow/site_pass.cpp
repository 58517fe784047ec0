#include "flow/site_pass.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>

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
  float passCounter = 1.0f;
  try {
    // What every entry shares is worked out once per site, the typed latitude's sign
    // included; the computation may run with 0.02 for a zero latitude.
    const SiteQuantities quantities = prepareSite(site.latitude, site.longitude, site.latitudeText);
    // Room for every entry at once: the rows are never moved as they are added.
    result.satellites.reserve(std::min(entries.size(), static_cast<std::size_t>(kPassLimit)));
    CatalogueEntry alignment;
    // The evaluation depends on the entry's longitude alone, and the built-in catalogue
    // holds satellites that share a slot next to each other or one apart: the last two
    // evaluations are kept and taken again for the same longitude, to the bit.
    struct Evaluated {
      std::uint32_t longitudeBits;
      EntryEvaluation evaluation;
    };
    std::array<std::optional<Evaluated>, 2> recent;
    std::size_t nextRecent = 0;
    auto evaluate = [&](const CatalogueEntry& entry) {
      const auto bits = std::bit_cast<std::uint32_t>(entry.longitude);
      for (const std::optional<Evaluated>& kept : recent) {
        if (kept && kept->longitudeBits == bits) return kept->evaluation;
      }
      const EntryEvaluation evaluation = evaluateEntry(quantities, entry);
      recent[nextRecent] = Evaluated{bits, evaluation};
      nextRecent = (nextRecent + 1) % recent.size();
      return evaluation;
    };
    for (const CatalogueEntry& stored : entries) {
      if (passCounter > kPassLimit) break;
      // The first entry is the alignment point: always on the site's own meridian. Every
      // other entry is read where it is stored and copied only when it is listed.
      const bool first = passCounter == 1.0f;
      if (first) alignment = {stored.label, site.longitude};
      const CatalogueEntry& entry = first ? alignment : stored;
      const EntryEvaluation evaluation = evaluate(entry);
      if (evaluation.outcome == EntryOutcome::Listed) list(passCounter, entry, evaluation);
      passCounter = static_cast<float>(Extended{passCounter} + 1);
    }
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
    result.satellites.resize(listed);
    result.failure = error;
  }
}

}  // namespace kivron
