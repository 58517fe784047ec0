// How long the look-angle room takes for one site: the whole catalogue read through the
// reader and evaluated, as the driver's pass does it, and the two halves on their own; and
// the cost of one entry on the fast path (with its fallback) and on the exact path alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "geometry/look_angles.h"
#include "geometry/satellite_catalogue.h"

namespace kivron {
namespace {

// PARIS, TEXAS.
constexpr float kSiteLatitude = 33.7f;
constexpr float kSiteLongitude = 95.5f;
constexpr const char* kLatitudeText = "33.7";

// The built-in catalogue as the reader hands it out, the alignment point on the site's own
// meridian as the pass puts it.
std::vector<CatalogueEntry> catalogueAsRead() {
  std::vector<CatalogueEntry> entries;
  CatalogueReader reader;
  for (std::size_t i = 1; i <= kCatalogueEntryCount; ++i) entries.push_back(reader.readEntry());
  entries.front().longitude = kSiteLongitude;
  return entries;
}

using Evaluation = EntryEvaluation (*)(const SiteQuantities&, const CatalogueEntry&);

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
  const std::vector<CatalogueEntry> entries = catalogueAsRead();
  for (auto _ : state) {
    float latitude = kSiteLatitude;
    for (const CatalogueEntry& entry : entries) {
      benchmark::DoNotOptimize(evaluateEntry(latitude, kSiteLongitude, kLatitudeText, entry));
    }
  }
  state.SetItemsProcessed(state.iterations() * kCatalogueEntryCount);
}
BENCHMARK(BM_EvaluateEntriesAlreadyRead);

// The pass as the driver makes it now: the site prepared once, then every entry against it,
// on the fast path (with its fallback) and through the exact path alone, as every entry was
// evaluated before the fast path. BM_EvaluateEntriesAlreadyRead prepares the site again for
// every entry.
void BM_EvaluatePreparedSite(benchmark::State& state, Evaluation evaluate) {
  const std::vector<CatalogueEntry> entries = catalogueAsRead();
  for (auto _ : state) {
    const SiteQuantities site = prepareSite(kSiteLatitude, kSiteLongitude, kLatitudeText);
    for (const CatalogueEntry& entry : entries) {
      benchmark::DoNotOptimize(evaluate(site, entry));
    }
  }
  state.SetItemsProcessed(state.iterations() * kCatalogueEntryCount);
}
BENCHMARK_CAPTURE(BM_EvaluatePreparedSite, fast, static_cast<Evaluation>(&evaluateEntry));
BENCHMARK_CAPTURE(BM_EvaluatePreparedSite, exact, static_cast<Evaluation>(&evaluateEntryExact));

// One listed entry on each path, the site prepared once: the entries PARIS, TEXAS lists,
// which run every step. The time per item is the cost of one row's arithmetic.
void BM_EvaluateListedEntries(benchmark::State& state, Evaluation evaluate) {
  const SiteQuantities site = prepareSite(kSiteLatitude, kSiteLongitude, kLatitudeText);
  std::vector<CatalogueEntry> listed;
  for (const CatalogueEntry& entry : catalogueAsRead()) {
    if (evaluateEntryExact(site, entry).outcome == EntryOutcome::Listed) listed.push_back(entry);
  }
  for (auto _ : state) {
    for (const CatalogueEntry& entry : listed) benchmark::DoNotOptimize(evaluate(site, entry));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(listed.size()));
}
BENCHMARK_CAPTURE(BM_EvaluateListedEntries, fast, static_cast<Evaluation>(&evaluateEntry));
BENCHMARK_CAPTURE(BM_EvaluateListedEntries, exact, static_cast<Evaluation>(&evaluateEntryExact));

// Many sites per second: only the preparation, for a latitude typed with decimals.
void BM_PrepareSite(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(prepareSite(kSiteLatitude, kSiteLongitude, kLatitudeText));
  }
}
BENCHMARK(BM_PrepareSite);

}  // namespace
}  // namespace kivron
