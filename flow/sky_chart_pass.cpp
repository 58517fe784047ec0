/*
 * Turns one catalogue pass over a site into chart input.
 */
#include "flow/sky_chart_pass.h"

#include "flow/site_pass.h"

namespace kivron {

SkyChartInput skyChartOf(const SiteLocation& site) {
  PassRequest request;
  request.arc = true;
  const SiteResult result = passOverCatalogue(site, builtInCatalogueEntries(), request);
  // The pass returns a failure in its result; raising it here keeps a partial chart from callers.
  if (result.failure) throw *result.failure;
  return skyChartInput(result);
}

}  // namespace kivron
