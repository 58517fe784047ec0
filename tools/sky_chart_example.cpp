// Writes the sky chart of the README's example site, PARIS, TEXAS (latitude 33.7, longitude
// 95.5), as SVG on standard output. scripts/sky-chart-example turns it into
// docs/paris_texas_sky.png.
#include <cstdio>
#include <string>

#include "console/text_to_number.h"
#include "flow/flow.h"
#include "flow/sky_chart_pass.h"
#include "geometry/look_angles.h"

int main() {
  kivron::SiteLocation site;
  site.placeName = "PARIS";
  site.regionName = "TEXAS";
  site.latitudeText = "33.7";
  site.latitude = kivron::storeSingle(kivron::textToNumber("33.7").value);
  site.longitude = kivron::storeSingle(kivron::textToNumber("95.5").value);
  const std::string svg = kivron::renderSkyChart(kivron::skyChartOf(site));
  return std::fwrite(svg.data(), 1, svg.size(), stdout) == svg.size() && std::fflush(stdout) == 0
             ? 0
             : 1;
}
