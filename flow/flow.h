// The program flow room: the run from start to end, in its fixed order, and the site entry.
// It owns all state of the run (the destination, the site, the catalogue reader and the pass
// counter) and hands the other rooms what they need as arguments. Every failure reaches it
// as a FatalError or a BreakKey, and it ends the run through console/run_end.h.
#pragma once

#include "floor/text.h"

namespace kivron {

/// Where the listing goes, chosen once per run.
enum class OutputDestination { Screen, Printer };

/// The antenna site as entered.
struct SiteLocation {
  Text placeName;          // never empty
  Text regionName;         // may be empty
  Text latitudeText;       // the latitude answer as typed, after field splitting
  float latitude = 0.0f;   // degrees north, -90 to 90 when entered
  float longitude = 0.0f;  // degrees west; a negative answer has had 360 added once
};

}  // namespace kivron
