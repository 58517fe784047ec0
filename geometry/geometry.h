// The look-angle geometry room: the built-in catalogue of geostationary satellites and the
// arithmetic that turns a site and one catalogue entry into azimuth, elevation, slant range
// and declination. It knows nothing of screens, keys or printers; its failures are raised as
// FatalError for flow/ to report.
#pragma once

#include "floor/text.h"

namespace kivron {

/// One entry of the satellite catalogue: its label and its orbital longitude, degrees west.
struct CatalogueEntry {
  Text label;
  float longitude = 0.0f;
};

/// Where to point the dish for one satellite; all stored as floats.
struct LookAngles {
  float azimuth = 0.0f;    // degrees clockwise from true north, 0 to 360
  float elevation = 0.0f;  // degrees above the horizon
  float rangeMiles = 0.0f;
  float rangeKm = 0.0f;
};

enum class EntryOutcome { OutsideWindow, BelowHorizon, Listed };

/// The result of evaluating one entry; `angles` and `declination` are valid when Listed.
struct EntryEvaluation {
  EntryOutcome outcome = EntryOutcome::OutsideWindow;
  LookAngles angles;
  float declination = 0.0f;  // degrees, never negative
};

}  // namespace kivron
