// One site's pass over a catalogue: every entry evaluated in walking order, the alignment
// point on the site's own meridian, and the listed ones kept with their stored values for
// whichever writer comes next. The dialogue, the listing of the command line and the sites
// batch all run this one pass; the entries come from the built-in catalogue or from a
// catalogue file (user_files/catalogue_file.h).
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "flow/flow.h"
#include "geometry/geometry.h"
#include "geometry/pointing_aids.h"
#include "listing/site_result.h"

namespace kivron {

/// The entries a pass walks, in order; the first is the alignment point.
using CatalogueEntries = std::vector<CatalogueEntry>;

/// The built-in catalogue as its reader cuts it, up to the sentinel "NOMORE", which ends the
/// pass and is not itself among the entries.
CatalogueEntries builtInCatalogueEntries();

/// The pass never takes an entry while its counter is above this: at most 360 entries.
inline constexpr float kPassLimit = 360.0f;

/// What a pass gathers beyond the listed rows, for a writer that shows more than they hold.
struct PassRequest {
  bool arc = false;                      // the site's geostationary arc, which the sky chart draws
  std::optional<CalendarDate> aidsDate;  // the pointing aids for that day (--aids)
  DishOptions dish;                      // the user's dish, for the aids
};

/// Evaluates the entries for `site` in order, at most kPassLimit of them, the first on the
/// site's own longitude, and adds what `request` asks for; the aids are those of the site as
/// entered (a zero latitude stays zero, as the dialogue gives them). A failure of the arithmetic
/// ("Division by zero" for a latitude within 0.014 degrees of the equator) stops the pass and
/// is kept in `failure`, with the rows listed before it.
SiteResult passOverCatalogue(const SiteLocation& site, std::span<const CatalogueEntry> entries,
                             const PassRequest& request = {});

/// The same into `result`, whose room (the rows, the labels' texts) is used again: a caller
/// that runs many passes keeps one result and allocates nothing per site once it has grown.
void passOverCatalogue(const SiteLocation& site, std::span<const CatalogueEntry> entries,
                       const PassRequest& request, SiteResult& result);

}  // namespace kivron
