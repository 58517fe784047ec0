#include "geometry/magnetic_field.h"

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/SphericalHarmonic1.hpp>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/wmm_coefficients.h"

namespace kivron {
namespace {

// The model's reference radius, metres (the mean radius of its definition).
constexpr double kWmmReferenceRadius = 6371200.0;

// The model's coefficients in GeographicLib's layout: C and S in column-major order of
// (n, m), S without its m = 0 column; the n = 0 term is zero.
struct HarmonicTables {
  std::vector<double> mainC, mainS, rateC, rateS;
  GeographicLib::SphericalHarmonic1 sum;

  HarmonicTables() {
    using Engine = GeographicLib::SphericalEngine::coeff;
    const int cSize = Engine::Csize(kWmmDegree, kWmmDegree);
    const int sSize = Engine::Ssize(kWmmDegree, kWmmDegree);
    mainC.assign(cSize, 0.0);
    rateC.assign(cSize, 0.0);
    mainS.assign(sSize, 0.0);
    rateS.assign(sSize, 0.0);
    for (const WmmCoefficient& c : kWmm2025.coefficients) {
      const int k = c.m * kWmmDegree - c.m * (c.m - 1) / 2 + c.n;
      mainC[k] = c.g;
      rateC[k] = c.gRate;
      if (c.m > 0) {
        mainS[k - (kWmmDegree + 1)] = c.h;
        rateS[k - (kWmmDegree + 1)] = c.hRate;
      }
    }
    sum = GeographicLib::SphericalHarmonic1(mainC, mainS, kWmmDegree, rateC, rateS, kWmmDegree,
                                            kWmmReferenceRadius,
                                            GeographicLib::SphericalHarmonic1::SCHMIDT);
  }
};

const HarmonicTables& harmonicTables() {
  static const HarmonicTables tables;  // built once, on the first evaluation
  return tables;
}

double degrees(double radians) {
  return radians * 180.0 / std::numbers::pi;
}

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

MagneticField evaluateMagneticField(double decimalYear, double latitude, double longitudeEast,
                                    double heightKm) {
  // 1. The site in geocentric cartesian coordinates, with the rotation from its local east,
  //    north, up axes into them.
  const GeographicLib::Geocentric& earth = GeographicLib::Geocentric::WGS84();
  double x = 0, y = 0, z = 0;
  std::vector<double> rotation(9);  // a 3 x 3 matrix, row by row
  earth.Forward(latitude, longitudeEast, heightKm * 1000.0, x, y, z, rotation);
  // 2. The potential's gradient, the secular change carried linearly from the epoch. The
  //    sum is V / a, so the field B = -grad V is -a times its gradient.
  double gx = 0, gy = 0, gz = 0;
  harmonicTables().sum(decimalYear - kWmm2025.epoch, x, y, z, gx, gy, gz);
  const double bx = -kWmmReferenceRadius * gx;
  const double by = -kWmmReferenceRadius * gy;
  const double bz = -kWmmReferenceRadius * gz;
  // 3. Into the local axes: the transpose of the rotation.
  const std::vector<double>& m = rotation;
  const double east = m[0] * bx + m[3] * by + m[6] * bz;
  const double north = m[1] * bx + m[4] * by + m[7] * bz;
  const double up = m[2] * bx + m[5] * by + m[8] * bz;

  MagneticField field;
  field.north = north;
  field.east = east;
  field.down = -up;
  field.horizontal = std::hypot(north, east);
  field.total = std::hypot(field.horizontal, field.down);
  field.inclination = degrees(std::atan2(field.down, field.horizontal));
  field.declination = degrees(std::atan2(east, north));
  return field;
}

CompassVerdict compassVerdict(double decimalYear, const MagneticField& field) {
  if (decimalYear < kWmmFirstYear || decimalYear > kWmmLastYear) {
    return CompassVerdict::OutsideModelYears;
  }
  if (field.horizontal < kWeakestCompassFieldNt) return CompassVerdict::FieldTooWeak;
  return CompassVerdict::Usable;
}

double decimalYearOf(int year, int month, int day) {
  static constexpr int kDaysBeforeMonth[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const bool leap = isLeapYear(year);
  const int daysBefore = kDaysBeforeMonth[month - 1] + (day - 1) + (leap && month > 2 ? 1 : 0);
  return year + daysBefore / (leap ? 366.0 : 365.0);
}

}  // namespace kivron
