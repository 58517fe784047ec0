// How long the pointing aids take for one site: the 46 satellites PARIS, TEXAS lists, on
// 2026-12-24, as --aids computes them after the listing, and the parts on their own. The
// sun's places for the date are computed once per run and shared by every site: the first
// benchmark measures a site after the first, BM_SunPlacesOfADate that once-per-run cost.
#include <benchmark/benchmark.h>

#include <vector>

#include "geometry/look_angles.h"
#include "geometry/pointing_aids.h"
#include "geometry/satellite_catalogue.h"

namespace kivron {
namespace {

constexpr float kSiteLatitude = 33.7f;
constexpr float kSiteLongitude = 95.5f;
constexpr CalendarDate kDate = {2026, 12, 24};

std::vector<AidedSatellite> listedSatellites() {
  std::vector<AidedSatellite> listed;
  float latitude = kSiteLatitude;
  CatalogueReader reader;
  for (std::size_t i = 1; i < kCatalogueEntryCount; ++i) {
    CatalogueEntry entry = reader.readEntry();
    if (i == 1) entry.longitude = kSiteLongitude;
    const EntryEvaluation evaluation = evaluateEntry(latitude, kSiteLongitude, "33.7", entry);
    if (evaluation.outcome == EntryOutcome::Listed) {
      listed.push_back(
          {entry.label, entry.longitude, evaluation.angles.azimuth, evaluation.angles.elevation});
    }
  }
  return listed;
}

void BM_PointingAidsForTheListing(benchmark::State& state) {
  const std::vector<AidedSatellite> listed = listedSatellites();
  for (auto _ : state) {
    benchmark::DoNotOptimize(computePointingAids(kDate, kSiteLatitude, kSiteLongitude, listed));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(listed.size()));
}
BENCHMARK(BM_PointingAidsForTheListing)->Unit(benchmark::kMicrosecond);

// With a 0.6 m Ku dish: the outage windows of every day of both passes besides.
void BM_PointingAidsWithADish(benchmark::State& state) {
  const std::vector<AidedSatellite> listed = listedSatellites();
  const DishOptions dish{0.6, kKuBandGigahertz, 22.0};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        computePointingAids(kDate, kSiteLatitude, kSiteLongitude, listed, dish, 5.5));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(listed.size()));
}
BENCHMARK(BM_PointingAidsWithADish)->Unit(benchmark::kMicrosecond);

void BM_SunPlacesOfADate(benchmark::State& state) {
  const std::vector<SunNodes::Stretch> stretches = sunStretchesFor(kDate);
  for (auto _ : state) benchmark::DoNotOptimize(SunNodes(stretches));
}
BENCHMARK(BM_SunPlacesOfADate)->Unit(benchmark::kMillisecond);

void BM_MagneticDeclination(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(compassDeclination(kDate, kSiteLatitude, kSiteLongitude));
  }
}
BENCHMARK(BM_MagneticDeclination);

void BM_ApparentSunInFull(benchmark::State& state) {
  double when = utcSecondsOf(kDate);
  for (auto _ : state) {
    benchmark::DoNotOptimize(apparentSunIntermediate(when));
    // Each iteration asks for an instant one minute later, so no two share an argument; 1440
    // iterations cover a day.
    when += 60;
  }
}
BENCHMARK(BM_ApparentSunInFull);

void BM_OutagePeaksOfOneSatellite(benchmark::State& state) {
  const SiteFrame site(kSiteLatitude, -kSiteLongitude);
  const Vector3 satellite = satelliteEarthFixedDirection(site, 93.5);
  for (auto _ : state) {
    SunTrack sun(site, sunNodesFor(kDate));
    benchmark::DoNotOptimize(
        nextOutagePeak(sun, satellite, OutagePass::March, utcSecondsOf(kDate)));
    benchmark::DoNotOptimize(
        nextOutagePeak(sun, satellite, OutagePass::September, utcSecondsOf(kDate)));
  }
}
BENCHMARK(BM_OutagePeaksOfOneSatellite)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kivron
