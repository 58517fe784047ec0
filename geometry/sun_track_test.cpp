#include "geometry/sun_track.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace kivron {
namespace {

// Seconds since 1970 of a UTC date and time.
double utcSeconds(int year, int month, int day, int hour, int minute) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  return static_cast<double>(timegm(&parts));
}

double azimuthDifference(double a, double b) {
  return std::remainder(a - b, 360.0);
}

// The almanac's figure: the sun's apparent declination on 1992 October 13 at 0 h dynamical
// time is -7 deg 47' 01.74" (the worked example of the standard textbook of astronomical
// algorithms, there checked against the Astronomical Almanac). 0 h TT was 23:58:61.2 UTC the
// day before (TT - UTC = 58.184 s).
// The right ascension there is 13 h 13 m 30.749 s from the true equinox; the program's is
// counted from the intermediate origin, which lies the equation of the origins away.
TEST(SunTrack, ApparentPlaceMatchesTheAlmanac) {
  const double instant = utcSeconds(1992, 10, 13, 0, 0) - 58.184;
  EXPECT_NEAR(apparentSunDeclination(instant), -(7 + 47 / 60.0 + 1.74 / 3600.0), 0.001);
  const Vector3 place = apparentSunIntermediate(instant);
  const double fromOrigin = std::atan2(place[1], place[0]) * 180 / 3.14159265358979323846 + 360;
  const double origins = eraEo06a(2448908.5, 0.0) * 180 / 3.14159265358979323846;
  EXPECT_NEAR(fromOrigin - origins, (13 + 13 / 60.0 + 30.749 / 3600.0) * 15, 0.001);
}

// The published instants of the equinoxes and solstices of 2026 (to the minute, UTC): the
// sun's apparent declination is then 0, or the true obliquity of the ecliptic, 23.436 deg.
TEST(SunTrack, DeclinationAtThePublishedEquinoxesAndSolstices) {
  struct Case {
    const char* name;
    int month, day, hour, minute;
    double declination;
  };
  constexpr Case kCases[] = {
      {"March equinox", 3, 20, 14, 46, 0.0},
      {"June solstice", 6, 21, 8, 24, 23.436},
      {"September equinox", 9, 23, 0, 5, 0.0},
      {"December solstice", 12, 21, 20, 50, -23.436},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(apparentSunDeclination(utcSeconds(2026, c.month, c.day, c.hour, c.minute)),
                c.declination, 0.01);
  }
}

// Azimuth and elevation at real sites against the textbook's spherical triangle, fed with the
// sun's declination and its hour angle from the earth's rotation angle by its defining
// formula. This holds the site's axes, the ellipsoid's latitude and the interpolation; the
// site's parallax (under 0.003 deg), which the triangle leaves out, sets the tolerance.
TEST(SunTrack, AzimuthAndElevationFollowTheSphericalTriangle) {
  struct Case {
    const char* place;
    double latitude, longitudeEast;
    int year, month, day, hour, minute;
  };
  constexpr Case kCases[] = {
      {"Paris, Texas, winter afternoon", 33.7, -95.5, 2026, 12, 24, 20, 0},
      {"Greenwich, equinox noon", 51.4769, 0.0, 2026, 3, 20, 12, 7},
      {"Sydney, summer morning", -33.87, 151.21, 2027, 1, 15, 22, 30},
      {"Quito, near the zenith", -0.18, -78.47, 2026, 3, 20, 17, 15},
      {"Tromso, low midnight sun", 69.65, 18.96, 2026, 6, 21, 22, 0},
      {"Reykjavik, low winter sun", 64.15, -21.94, 2028, 12, 21, 13, 0},
  };
  constexpr double kDegree = 3.14159265358979323846 / 180;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.place);
    const SiteFrame site(c.latitude, c.longitudeEast);
    SunTrack track(site);
    const double instant = utcSeconds(c.year, c.month, c.day, c.hour, c.minute);
    const SkyDirection sun = track.direction(instant);

    const Vector3 place = apparentSunIntermediate(instant);
    const double declination = std::atan2(place[2], std::hypot(place[0], place[1]));
    const double rightAscension = std::atan2(place[1], place[0]);
    const double days = instant / kSecondsPerDay + 2440587.5 - 2451545.0;
    const double rotation =
        2 * 3.14159265358979323846 * (0.7790572732640 + 1.00273781191135448 * days);
    const double hourAngle = rotation + c.longitudeEast * kDegree - rightAscension;
    const double phi = c.latitude * kDegree;
    const double elevation =
        std::asin(std::sin(phi) * std::sin(declination) +
                  std::cos(phi) * std::cos(declination) * std::cos(hourAngle)) /
        kDegree;
    const double azimuth =
        std::atan2(-std::cos(declination) * std::sin(hourAngle),
                   std::sin(declination) * std::cos(phi) -
                       std::cos(declination) * std::sin(phi) * std::cos(hourAngle)) /
        kDegree;
    EXPECT_NEAR(sun.elevation, elevation, 0.003);
    // Near the zenith the azimuth turns fast and means little.
    if (sun.elevation < 85) {
      EXPECT_NEAR(azimuthDifference(sun.azimuth, azimuth), 0, 0.003);
    }
  }
}

TEST(SunTrack, InterpolatedPlaceFollowsTheFullComputation) {
  const SiteFrame site(45.0, 7.0);
  SunTrack track(site);
  for (int hour = 0; hour < 96; hour += 7) {
    SCOPED_TRACE(testing::Message() << "hour " << hour);
    const double instant = utcSeconds(2027, 3, 1, 0, 0) + hour * 3600.0 + 123.4;
    const Vector3 full = apparentSunIntermediate(instant);
    const Vector3 interpolated = track.earthFixedDirection(instant);
    // Compare declinations, which the earth's rotation leaves alone; the parallax is below
    // 0.003 degree.
    const double fullDeclination =
        std::atan2(full[2], std::hypot(full[0], full[1])) * 180 / 3.14159265358979;
    const double declination = std::asin(interpolated[2]) * 180 / 3.14159265358979;
    EXPECT_NEAR(declination, fullDeclination, 0.003);
  }
}

}  // namespace
}  // namespace kivron
