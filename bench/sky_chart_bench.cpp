// How long a sky chart takes for one site: the catalogue pass with the geostationary arc
// (flow/sky_chart_pass.h), and the SVG written from it (listing/sky_chart.h), each alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "flow/sky_chart_pass.h"

namespace kivron {
namespace {

// PARIS, TEXAS.
SiteLocation parisTexas() {
  SiteLocation site;
  site.placeName = "PARIS";
  site.regionName = "TEXAS";
  site.latitudeText = "33.7";
  site.latitude = 33.7f;
  site.longitude = 95.5f;
  return site;
}

void BM_GatherSkyChart(benchmark::State& state) {
  const SiteLocation site = parisTexas();
  for (auto _ : state) {
    SkyChartInput input = skyChartOf(site);
    benchmark::DoNotOptimize(input);
  }
}
BENCHMARK(BM_GatherSkyChart);

void BM_RenderSkyChart(benchmark::State& state) {
  const SkyChartInput input = skyChartOf(parisTexas());
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string svg = renderSkyChart(input);
    bytes += svg.size();
    benchmark::DoNotOptimize(svg);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_RenderSkyChart);

}  // namespace
}  // namespace kivron
