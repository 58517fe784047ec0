#include "geometry/geostationary_arc.h"

#include <cmath>
#include <optional>

#include "geometry/look_angles.h"

namespace kivron {
namespace {

// No point of the arc more than 81.3 degrees of longitude from the site is ever above its
// horizon, so 89 degrees out is always below it and still inside the visibility window.
constexpr int kBeyondHorizonDegrees = 89;
constexpr Extended kBeyondHorizon = kBeyondHorizonDegrees;

// Halvings of the interval between a point above the horizon and one below it: 40 bring
// 89 degrees down to well under the spacing of floats near the site's longitude.
constexpr int kHorizonHalvings = 40;

// The steps on each side of the meridian that can reach the horizon: those within
// kBeyondHorizon of it. The walk stops at the horizon long before, whatever the site.
constexpr int kMostSteps = static_cast<int>(kBeyondHorizonDegrees / kArcStep);

// A turn of longitude, in degrees.
constexpr float kTurn = 360.0f;

// The site's longitude within one turn of the zero meridian, where the spacing of floats is
// far below the arc's step: beyond it (a longitude of 1e13 degrees is a whole megadegree
// between floats) every step would round back onto the meridian. The remainder is exact, and
// a longitude already within one turn is kept as it is, to the bit.
float withinOneTurn(float longitude) {
  if (std::fabs(longitude) <= kTurn) return longitude;
  const float remainder = std::fmod(longitude, kTurn);
  return remainder < 0 ? remainder + kTurn : remainder;
}

struct ArcSite {
  float latitude;
  float longitude;
  std::string_view latitudeText;
};

// The look angles of the arc's point `offset` degrees west of the site's meridian, when it
// is above the horizon.
std::optional<LookAngles> pointOfArc(const ArcSite& site, Extended offset) {
  float latitude = site.latitude;  // evaluateEntry may substitute it; the caller's stays
  const CatalogueEntry point{"", storeSingle(Extended{site.longitude} + offset)};
  const EntryEvaluation evaluation =
      evaluateEntry(latitude, site.longitude, site.latitudeText, point);
  if (evaluation.outcome != EntryOutcome::Listed) return std::nullopt;
  return evaluation.angles;
}

// The point where the arc meets the horizon on the side of `direction` (+1 west, -1 east):
// the last point above the horizon found by halving the offset between the meridian, which
// the caller has found above it, and a point surely below it.
LookAngles horizonPoint(const ArcSite& site, Extended direction, const LookAngles& meridian) {
  Extended above = 0;
  Extended below = direction * kBeyondHorizon;
  LookAngles last = meridian;
  for (int i = 0; i < kHorizonHalvings; ++i) {
    const Extended middle = (above + below) / 2;
    if (const std::optional<LookAngles> angles = pointOfArc(site, middle)) {
      above = middle;
      last = *angles;
    } else {
      below = middle;
    }
  }
  return last;
}

}  // namespace

std::vector<LookAngles> geostationaryArc(float latitude, float longitude,
                                         std::string_view latitudeText) {
  const ArcSite site{latitude, withinOneTurn(longitude), latitudeText};
  const std::optional<LookAngles> meridian = pointOfArc(site, 0);
  if (!meridian) return {};

  std::vector<LookAngles> arc;
  arc.push_back(horizonPoint(site, -1, *meridian));
  // The steps east of the meridian, from the horizon inwards, then the meridian and the
  // steps west of it. Elevation falls steadily away from the meridian, so the points above
  // the horizon are one unbroken run on each side.
  std::vector<LookAngles> east;
  for (int step = 1; step <= kMostSteps; ++step) {
    const std::optional<LookAngles> angles =
        pointOfArc(site, -step * static_cast<Extended>(kArcStep));
    if (!angles) break;
    east.push_back(*angles);
  }
  arc.insert(arc.end(), east.rbegin(), east.rend());
  arc.push_back(*meridian);
  for (int step = 1; step <= kMostSteps; ++step) {
    const std::optional<LookAngles> angles =
        pointOfArc(site, step * static_cast<Extended>(kArcStep));
    if (!angles) break;
    arc.push_back(*angles);
  }
  arc.push_back(horizonPoint(site, 1, *meridian));
  return arc;
}

}  // namespace kivron
