#include "flow/sky_chart_pass.h"

#include "flow/site_pass.h"

namespace kivron {

SkyChartInput skyChartOf(const SiteLocation& site) {
  const SiteResult result = passOverCatalogue(site, builtInCatalogueEntries(), {.arc = true});
  if (result.failure) throw *result.failure;
  return skyChartInput(result);
}

}  // namespace kivron
