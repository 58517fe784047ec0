// How long the look-angle room takes for one site: the whole catalogue read through the
// reader and evaluated, as the driver's pass does it, and the two halves on their own.
#include <benchmark/benchmark.h>

#include <vector>

#include "geometry/look_angles.h"
#include "geometry/satellite_catalogue.h"

namespace kivron {
namespace {

// PARIS, TEXAS.
constexpr float kSiteLatitude = 33.7f;
constexpr float kSiteLongitude = 95.5f;
constexpr const char* kLatitudeText = "33.7";

void BM_EvaluateWholeCatalogue(benchmark::State& state) {
  for (auto _ : state) {
    float latitude = kSiteLatitude;
    CatalogueReader reader;
    int listed = 0;
    for (std::size_t i = 1; i <= kCatalogueEntryCount; ++i) {
      CatalogueEntry entry = reader.readEntry();
      if (i == 1) entry.longitude = kSiteLongitude;
      const EntryEvaluation evaluation =
          evaluateEntry(latitude, kSiteLongitude, kLatitudeText, entry);
      listed += evaluation.outcome == EntryOutcome::Listed;
      benchmark::DoNotOptimize(evaluation);
    }
    benchmark::DoNotOptimize(listed);
  }
  state.SetItemsProcessed(state.iterations() * kCatalogueEntryCount);
}
BENCHMARK(BM_EvaluateWholeCatalogue);

void BM_ReadWholeCatalogue(benchmark::State& state) {
  for (auto _ : state) {
    CatalogueReader reader;
    for (std::size_t i = 1; i <= kCatalogueEntryCount; ++i) {
      CatalogueEntry entry = reader.readEntry();
      benchmark::DoNotOptimize(entry);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCatalogueEntryCount);
}
BENCHMARK(BM_ReadWholeCatalogue);

void BM_EvaluateEntriesAlreadyRead(benchmark::State& state) {
  std::vector<CatalogueEntry> entries;
  CatalogueReader reader;
  for (std::size_t i = 1; i <= kCatalogueEntryCount; ++i) entries.push_back(reader.readEntry());
  entries.front().longitude = kSiteLongitude;
  for (auto _ : state) {
    float latitude = kSiteLatitude;
    for (const CatalogueEntry& entry : entries) {
      benchmark::DoNotOptimize(evaluateEntry(latitude, kSiteLongitude, kLatitudeText, entry));
    }
  }
  state.SetItemsProcessed(state.iterations() * kCatalogueEntryCount);
}
BENCHMARK(BM_EvaluateEntriesAlreadyRead);

// The pass as the driver makes it now: the site prepared once, then every entry against it.
// BM_EvaluateEntriesAlreadyRead prepares the site again for every entry.
void BM_EvaluatePreparedSite(benchmark::State& state) {
  std::vector<CatalogueEntry> entries;
  CatalogueReader reader;
  for (std::size_t i = 1; i <= kCatalogueEntryCount; ++i) entries.push_back(reader.readEntry());
  entries.front().longitude = kSiteLongitude;
  for (auto _ : state) {
    const SiteQuantities site = prepareSite(kSiteLatitude, kSiteLongitude, kLatitudeText);
    for (const CatalogueEntry& entry : entries) {
      benchmark::DoNotOptimize(evaluateEntry(site, entry));
    }
  }
  state.SetItemsProcessed(state.iterations() * kCatalogueEntryCount);
}
BENCHMARK(BM_EvaluatePreparedSite);

// Many sites per second: only the preparation, for a latitude typed with decimals.
void BM_PrepareSite(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(prepareSite(kSiteLatitude, kSiteLongitude, kLatitudeText));
  }
}
BENCHMARK(BM_PrepareSite);

}  // namespace
}  // namespace kivron
