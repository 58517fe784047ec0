// The geostationary arc as the site sees it: the look angles of the arc's points from the
// eastern horizon to the western one, evaluated by the same look-angle arithmetic that lists
// the catalogue, so a listed satellite lies on the arc drawn through these points. Drawing
// the arc is listing/'s job.
#pragma once

#include <string_view>
#include <vector>

#include "geometry/geometry.h"

namespace kivron {

/// Degrees of arc longitude between neighbouring points of the arc: fine enough that a
/// straight line between two of them strays less than 0.01 degree from the arc.
inline constexpr float kArcStep = 0.5f;

/// The visible part of the geostationary arc for the site, from its eastern horizon to its
/// western one, in that order. The first and the last point lie on the horizon (elevation
/// zero to within a thousandth of a degree, never below it); between them come the points
/// of the arc every kArcStep degrees of longitude, counted from the site's own meridian,
/// which is one of them. Empty when no point of the arc is above the horizon (a latitude
/// beyond about 81.3 degrees). A longitude beyond one turn is taken within it, so that the
/// arc has its few hundred points whatever its size. `latitude`, `longitude` and `latitudeText` are
/// the site's as evaluateEntry takes them; the latitude is not changed. Raises what evaluateEntry
/// raises.
std::vector<LookAngles> geostationaryArc(float latitude, float longitude,
                                         std::string_view latitudeText);

}  // namespace kivron
