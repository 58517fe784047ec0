// The sky chart of a site over the built-in catalogue, gathered by the one catalogue pass that
// the listing runs (flow/site_pass.h), with the site's geostationary arc. Drawing the chart is
// listing/sky_chart.h's job; the command line's --format svg reaches it through the format
// table instead.
#pragma once

#include "flow/flow.h"
#include "listing/sky_chart.h"

namespace kivron {

/// The chart of `site` over the built-in catalogue, without the pointing aids: the site's
/// figures as stored before the pass, every entry the listing lists, and the arc. A zero
/// latitude is taken as 0.02 for the look angles while the chart, like the listing's heading,
/// shows it as typed. Raises what the listing's pass raises.
SkyChartInput skyChartOf(const SiteLocation& site);

}  // namespace kivron
