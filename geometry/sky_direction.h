// Directions in the sky of a site, on the WGS 84 ellipsoid: where a geostationary satellite
// stands, and the local east-north-up frame the sun's position is measured in. GeographicLib
// gives the geodesy; sun_track.h and pointing_aids.h build on it.
#pragma once

#include <array>
#include <numbers>

namespace kivron {

using Vector3 = std::array<double, 3>;

/// A direction as a dish owner reads it: azimuth clockwise from true north, 0 to 360, and
/// elevation above the horizon, both in degrees.
struct SkyDirection {
  double azimuth = 0.0;
  double elevation = 0.0;
};

/// One degree in radians: the directions are in degrees, the trigonometry in radians.
inline constexpr double kDegree = std::numbers::pi / 180.0;

/// The radius of the geostationary orbit, metres: the orbit whose period is one sidereal day.
inline constexpr double kGeostationaryRadius = 42164172.0;

/// A site on the WGS 84 ellipsoid (height 0) with its geocentric position and local axes.
class SiteFrame {
 public:
  /// `latitude` degrees north, `longitudeEast` degrees east.
  SiteFrame(double latitude, double longitudeEast);

  double latitude() const { return latitude_; }
  /// The site's earth-fixed (geocentric cartesian) position, metres.
  const Vector3& position() const { return position_; }
  /// An earth-fixed vector turned into the site's east, north, up components.
  Vector3 toLocal(const Vector3& earthFixed) const;
  /// The unit vector from the site towards the earth-fixed point `target`, in local axes.
  Vector3 localDirectionTo(const Vector3& target) const;

 private:
  double latitude_;
  Vector3 position_{};
  std::array<double, 9> rotation_{};  // local -> earth-fixed, row by row
};

/// A local unit vector as azimuth and elevation.
SkyDirection toSkyDirection(const Vector3& local);

/// The earth-fixed position of a geostationary satellite at `longitudeEast` degrees.
Vector3 geostationaryPosition(double longitudeEast);

/// The angle between two unit vectors, degrees; exact also for nearly equal ones.
double angleBetween(const Vector3& a, const Vector3& b);

}  // namespace kivron
