// The program flow room: the run from start to end, in its fixed order, and the site entry.
// It owns all state of the run (the destination, the site, the catalogue reader and the pass
// counter) and hands the other rooms what they need as arguments. Every failure reaches it
// as a FatalError or a BreakKey, and it ends the run through console/run_end.h.
#pragma once

#include "floor/text.h"
#include "user_files/site_fields.h"  // the site as entered, SiteLocation

namespace kivron {

/// Where the listing goes, chosen once per run.
enum class OutputDestination { Screen, Printer };

}  // namespace kivron
