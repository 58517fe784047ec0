// The sun's centre as seen from a site: its apparent geocentric place from ERFA (the IAU's
// standard routines: the earth's orbit, aberration, precession-nutation, the earth's rotation),
// then the site's parallax on the WGS 84 ellipsoid. No refraction: the geometric direction.
// Times are seconds of UTC since 1970-01-01 (the POSIX count); UT1 is taken as UTC, which is
// within 0.9 s of it.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "geometry/sky_direction.h"

namespace kivron {

/// Spacing of the instants at which the sun's apparent place is computed in full; between
/// them it is interpolated by a cubic through four of them. Over four days the interpolation
/// is good to a ten-thousandth of a degree, and the two outage windows of a year need about
/// 40 full computations (each about 0.05 ms).
inline constexpr double kSunNodeSpacingSeconds = 4 * 86400.0;

/// Seconds of one day.
inline constexpr double kSecondsPerDay = 86400.0;

/// The sun's apparent geocentric direction at `utcSeconds`, in the celestial intermediate
/// frame (the true equator of date, right ascension from its intermediate origin), with the
/// distance in metres. Computed in full, without interpolation.
Vector3 apparentSunIntermediate(double utcSeconds);

/// The earth's rotation angle at `utcSeconds`, radians, UT1 taken as UTC; not brought into
/// one turn.
double earthRotationAngle(double utcSeconds);

/// The sun's apparent declination at `utcSeconds`, degrees.
double apparentSunDeclination(double utcSeconds);

/// The sun's geocentric right ascension and declination of date, radians; the right ascension
/// from the intermediate origin, not brought into one turn. A row of the table that no
/// stretch holds is not a number.
struct SunAngles {
  double ascension = 0.0;
  double declination = 0.0;
};

/// Spacing of the table of SunAngles that SunNodes keeps: between its rows a straight line is
/// good to 0.0001 degree.
inline constexpr double kSunTableSpacingSeconds = 21600.0;

/// The sun's apparent places at the nodes of a stretch of time, computed once and then only
/// read: every site of a run reads the same stretch, from as many threads as it likes. With
/// them a table of the sun's geocentric right ascension and declination, which the outage
/// searches read for every satellite of every site.
class SunNodes {
 public:
  /// A stretch of time, seconds since 1970, from `from` to `to`.
  struct Stretch {
    double from, to;
  };
  /// The nodes that the interpolation between `from` and `to` reads.
  SunNodes(double from, double to) : SunNodes(std::vector<Stretch>{{from, to}}) {}
  /// The nodes that the interpolation within any of `stretches` reads, and no others.
  explicit SunNodes(const std::vector<Stretch>& stretches);
  /// The angles at `utcSeconds` from the table; false outside it.
  bool angles(double utcSeconds, SunAngles& angles) const;
  /// The node `index` (at index * kSunNodeSpacingSeconds), or null outside the stretch.
  const Vector3* find(std::int64_t index) const {
    if (index < first_ || index >= first_ + static_cast<std::int64_t>(nodes_.size())) {
      return nullptr;
    }
    const auto at = static_cast<std::size_t>(index - first_);
    return present_[at] != 0 ? &nodes_[at] : nullptr;
  }
  /// The four nodes from `index` on, one after another, or null unless all are here.
  const Vector3* findFour(std::int64_t index) const {
    if (index < first_ || index + 4 > first_ + static_cast<std::int64_t>(nodes_.size())) {
      return nullptr;
    }
    const auto at = static_cast<std::size_t>(index - first_);
    const bool all = present_[at] != 0 && present_[at + 1] != 0 && present_[at + 2] != 0 &&
                     present_[at + 3] != 0;
    return all ? &nodes_[at] : nullptr;
  }

 private:
  std::int64_t first_ = 0;
  std::vector<Vector3> nodes_;
  std::vector<unsigned char> present_;  // which of nodes_ are computed
  double tableStart_ = 0.0;
  std::vector<SunAngles> table_;
};

class SunTrack {
 public:
  /// With `shared`, its nodes are read instead of computed; a node outside them is computed
  /// and kept by this track alone.
  explicit SunTrack(const SiteFrame& site, std::shared_ptr<const SunNodes> shared = nullptr)
      : site_(site), shared_(std::move(shared)) {}

  /// The unit vector from the site to the sun's centre, in the site's east, north, up axes.
  Vector3 localDirection(double utcSeconds);
  /// The same as azimuth and elevation.
  SkyDirection direction(double utcSeconds) { return toSkyDirection(localDirection(utcSeconds)); }
  /// The unit vector to the sun in earth-fixed axes, from the site.
  Vector3 earthFixedDirection(double utcSeconds);
  /// The sun's geocentric distance, metres.
  double distance(double utcSeconds);
  /// The sun's geocentric right ascension and declination, from the shared table where it
  /// reaches.
  SunAngles geocentricAngles(double utcSeconds);
  /// The local directions at `count` instants `step` seconds apart from `start`; kept until the
  /// next call with other arguments, since every satellite of a site reads the same day.
  const std::vector<Vector3>& samples(double start, double step, int count);

 private:
  const Vector3& node(std::int64_t index);
  Vector3 intermediate(double utcSeconds);

  const SiteFrame& site_;
  std::shared_ptr<const SunNodes> shared_;
  std::unordered_map<std::int64_t, Vector3> nodes_;  // index * spacing: seconds since 1970
  double samplesStart_ = 0, samplesStep_ = 0;
  std::vector<Vector3> samples_;
};

}  // namespace kivron
