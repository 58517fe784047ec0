// The result of one site's pass over the catalogue, as every renderer of a listing meets it:
// the site as entered, each listed satellite with the values the evaluation stored and, when
// asked for, the geostationary arc (for the sky chart) and the pointing aids. The pass that
// fills it belongs to flow/; the texts made of it (the listing, CSV, JSON, the chart) to the
// writers of this room.
#pragma once

#include <optional>
#include <vector>

#include "floor/fatal_error.h"
#include "floor/text.h"
#include "geometry/geometry.h"
#include "geometry/pointing_aids.h"

namespace kivron {

/// One listed entry: its place in the pass (1 is the alignment point), the entry as the
/// pass evaluated it (entry 1 carries the site's longitude) and what the evaluation stored.
struct ListedSatellite {
  float passCounter = 1.0f;
  CatalogueEntry entry;
  EntryEvaluation evaluation;  // outcome Listed
};

/// One site and its listed satellites, in catalogue order.
struct SiteResult {
  Text placeName;  // empty when the site was given without one
  Text regionName;
  float latitude = 0.0f;   // as entered, before any substitution of the computation
  float longitude = 0.0f;  // degrees west, 0 or more for a site that was typed negative
  std::vector<ListedSatellite> satellites;
  /// The visible geostationary arc, eastern horizon to western; empty unless the pass was
  /// asked for it (a format that draws the sky), and when nothing is above the horizon.
  std::vector<LookAngles> arc;
  /// The pointing aids of the listed satellites, one for each in the same order; only when
  /// the pass was asked for them (--aids), and never after a failure.
  std::optional<PointingAids> aids;
  /// Set when the pass stopped at a failure; `satellites` then holds the rows before it.
  std::optional<FatalError> failure;
};

}  // namespace kivron
