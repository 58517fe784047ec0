// The catalogue pass that gathers a sky chart: the same walk over the catalogue as the
// listing's, collecting each listed entry into the chart's input instead of writing a row,
// and the geostationary arc of the site. Drawing the chart is listing/sky_chart.h's job.
#pragma once

#include "flow/flow.h"
#include "geometry/geometry.h"
#include "listing/sky_chart.h"

namespace kivron {

/// Adds one listed entry, as the listing would write its row: entry 1 (`passCounter` 1) is
/// the alignment point and gives the antenna declination, every other entry a satellite.
void addListedEntry(SkyChartInput& chart, float passCounter, const CatalogueEntry& entry,
                    const EntryEvaluation& evaluation);

/// The chart of `site` over the built-in catalogue, without the pointing aids: the site's
/// figures as stored before the pass, every entry the listing lists, and the arc. The pass
/// evaluates the entries exactly as the listing's does, so a zero latitude is taken as 0.02
/// for the look angles while the chart, like the listing's heading, shows it as typed.
/// Raises what the listing's pass raises.
SkyChartInput skyChartOf(SiteLocation site);

}  // namespace kivron
