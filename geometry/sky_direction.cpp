/*
 * Places a site on the ellipsoid and expresses earth-fixed points as directions seen from it. A
 * satellite's longitude goes through geostationaryPosition, then localDirectionTo, which subtracts
 * the site, rotates and normalises, then toSkyDirection. Positions are in metres, angles in
 * degrees.
 */
#include "geometry/sky_direction.h"

#include <GeographicLib/Geocentric.hpp>
#include <cmath>
#include <vector>

namespace kivron {
namespace {

// A zero vector gives NaN components, 0 divided by 0.
Vector3 unit(const Vector3& v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / length, v[1] / length, v[2] / length};
}

}  // namespace

SiteFrame::SiteFrame(double latitude, double longitudeEast) : latitude_(latitude) {
  // Forward fills the matrix only when the vector already has nine elements.
  std::vector<double> rotation(rotation_.size());
  GeographicLib::Geocentric::WGS84().Forward(latitude, longitudeEast, 0.0, position_[0],
                                             position_[1], position_[2], rotation);
  for (std::size_t i = 0; i < rotation_.size(); ++i) rotation_[i] = rotation[i];
}

Vector3 SiteFrame::toLocal(const Vector3& v) const {
  // Summing down the columns applies the transpose, which inverts a rotation.
  const std::array<double, 9>& m = rotation_;
  return {m[0] * v[0] + m[3] * v[1] + m[6] * v[2], m[1] * v[0] + m[4] * v[1] + m[7] * v[2],
          m[2] * v[0] + m[5] * v[1] + m[8] * v[2]};
}

Vector3 SiteFrame::localDirectionTo(const Vector3& target) const {
  return unit(
      toLocal({target[0] - position_[0], target[1] - position_[1], target[2] - position_[2]}));
}

SkyDirection toSkyDirection(const Vector3& local) {
  // East comes before north, so angles run clockwise from north: due west (-1, 0) gives -90, then
  // 270.
  double azimuth = std::atan2(local[0], local[1]) / kDegree;
  if (azimuth < 0) azimuth += 360.0;
  const double elevation =
      std::atan2(local[2], std::sqrt(local[0] * local[0] + local[1] * local[1])) / kDegree;
  return {azimuth, elevation};
}

Vector3 geostationaryPosition(double longitudeEast) {
  return {kGeostationaryRadius * std::cos(longitudeEast * kDegree),
          kGeostationaryRadius * std::sin(longitudeEast * kDegree), 0.0};
}

double angleBetween(const Vector3& a, const Vector3& b) {
  // atan2 of the cross and dot products keeps its precision near 0, where acos loses it.
  const Vector3 cross = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                         a[0] * b[1] - a[1] * b[0]};
  // Both arguments scale with the vectors' lengths, so these cancel; the result lies between 0 and
  // 180.
  const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  return std::atan2(std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]),
                    dot) /
         kDegree;
}

}  // namespace kivron
