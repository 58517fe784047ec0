#include "geometry/pointing_aids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numbers>

namespace kivron {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

double at(int year, int month, int day, int hour, int minute) {
  return utcSecondsOf({year, month, day}) + hour * 3600.0 + minute * 60.0;
}

TEST(PointingAids, DatesOfTheCalendar) {
  EXPECT_TRUE(isAidsDate({2026, 12, 24}));
  EXPECT_TRUE(isAidsDate({2028, 2, 29}));
  EXPECT_FALSE(isAidsDate({2027, 2, 29}));
  EXPECT_TRUE(isAidsDate({2000, 2, 29}));
  EXPECT_FALSE(isAidsDate({2100, 2, 29}));
  EXPECT_FALSE(isAidsDate({2026, 4, 31}));
  EXPECT_FALSE(isAidsDate({2026, 13, 1}));
  EXPECT_FALSE(isAidsDate({2026, 0, 1}));
  EXPECT_FALSE(isAidsDate({1899, 12, 31}));
  EXPECT_FALSE(isAidsDate({2101, 1, 1}));
  EXPECT_EQ(utcSecondsOf({1970, 1, 1}), 0.0);
  EXPECT_EQ(utcSecondsOf({2026, 12, 24}), 1798070400.0);
  const CalendarDate back = calendarDateOf(1798070400.0 + 86399.5);
  EXPECT_EQ(back.year, 2026);
  EXPECT_EQ(back.month, 12);
  EXPECT_EQ(back.day, 24);
}

TEST(PointingAids, CompassBearingIsTrueAzimuthLessDeclination) {
  const CompassDeclination east{CompassVerdict::Usable, 4.2};
  const CompassDeclination west{CompassVerdict::Usable, -12.5};
  EXPECT_DOUBLE_EQ(*compassBearing(180.0, east), 175.8);
  EXPECT_DOUBLE_EQ(*compassBearing(180.0, west), 192.5);
  EXPECT_DOUBLE_EQ(*compassBearing(2.0, east), 357.8);  // past north, back into 0..360
  EXPECT_DOUBLE_EQ(*compassBearing(355.0, west), 7.5);
  EXPECT_EQ(compassBearing(180.0, {CompassVerdict::OutsideModelYears, 4.2}), std::nullopt);
  EXPECT_EQ(compassBearing(180.0, {CompassVerdict::FieldTooWeak, 4.2}), std::nullopt);
}

TEST(PointingAids, DeclinationOfTheSiteOnTheDate) {
  // Longitudes go in west; the model takes them east.
  const CompassDeclination paris = compassDeclination({2026, 12, 24}, 33.7, 95.5);
  EXPECT_EQ(paris.verdict, CompassVerdict::Usable);
  EXPECT_NEAR(paris.declination,
              evaluateMagneticField(decimalYearOf(2026, 12, 24), 33.7, -95.5).declination, 1e-12);
  EXPECT_GT(paris.declination, 1.0);  // a few degrees east in north-east Texas
  EXPECT_LT(paris.declination, 5.0);
  EXPECT_EQ(compassDeclination({2031, 1, 1}, 33.7, 95.5).verdict,
            CompassVerdict::OutsideModelYears);
  EXPECT_EQ(compassDeclination({2024, 12, 31}, 33.7, 95.5).verdict,
            CompassVerdict::OutsideModelYears);
}

// The skew as geometry gives it, written here from first principles: the site on the WGS 84
// ellipsoid, the satellite at the geostationary radius, the earth's axis (the polarisation of
// a geostationary satellite's vertical channel) and the site's vertical (the ellipsoid's
// normal) both projected on the plane across the line of sight, the angle from the vertical
// to the axis counted clockwise for an eye looking along the line of sight.
double geometricSkew(double latitude, double siteLongitude, double satelliteLongitude) {
  constexpr double a = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
  constexpr double r = 42164172.0;
  const double phi = latitude * kDegree, site = -siteLongitude * kDegree;
  const double satellite = -satelliteLongitude * kDegree;
  const double n = a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
  const Vector3 up = {std::cos(phi) * std::cos(site), std::cos(phi) * std::sin(site),
                      std::sin(phi)};
  const Vector3 position = {n * up[0], n * up[1], n * (1 - e2) * up[2]};
  Vector3 sight = {r * std::cos(satellite) - position[0], r * std::sin(satellite) - position[1],
                   -position[2]};
  const double length = std::sqrt(sight[0] * sight[0] + sight[1] * sight[1] + sight[2] * sight[2]);
  for (double& c : sight) c /= length;
  auto across = [&](const Vector3& v) {
    const double along = v[0] * sight[0] + v[1] * sight[1] + v[2] * sight[2];
    return Vector3{v[0] - along * sight[0], v[1] - along * sight[1], v[2] - along * sight[2]};
  };
  const Vector3 p = across(up), q = across({0, 0, 1});
  const Vector3 cross = {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2],
                         p[0] * q[1] - p[1] * q[0]};
  double angle = std::atan2(cross[0] * sight[0] + cross[1] * sight[1] + cross[2] * sight[2],
                            p[0] * q[0] + p[1] * q[1] + p[2] * q[2]) /
                 kDegree;
  if (angle > 90) angle -= 180;  // a polarisation has no head: the axis and its opposite
  if (angle <= -90) angle += 180;
  return angle;
}

// The usual formula, which takes the satellite as infinitely far away.
double formulaSkew(double latitude, double siteLongitude, double satelliteLongitude) {
  return std::atan(std::sin((satelliteLongitude - siteLongitude) * kDegree) /
                   std::tan(latitude * kDegree)) /
         kDegree;
}

TEST(PointingAids, SkewSignAndSize) {
  struct Case {
    const char* site;
    double latitude, siteLongitude, satelliteLongitude;  // degrees west
    double formula;                                      // the usual formula, by hand
  };
  constexpr Case kCases[] = {
      {"north, satellite west", 45.0, 0.0, 30.0, 26.565},
      {"north, satellite east", 45.0, 0.0, -30.0, -26.565},
      {"south, satellite west", -33.0, -150.0, -130.0, -27.774},
      {"south, satellite east", -33.0, -150.0, -170.0, 27.774},
      {"Paris, Texas, GALAXY III", 33.7, 95.5, 93.5, -2.996},
      {"London, 19.2 east", 51.5, 0.0, -19.2, -14.660},
      {"far west, low", 10.0, 0.0, 75.0, 79.7},
      {"far east, south", -60.0, 0.0, -70.0, 28.5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.site);
    const double skew = lnbSkew(c.latitude, c.siteLongitude, c.satelliteLongitude);
    EXPECT_NEAR(formulaSkew(c.latitude, c.siteLongitude, c.satelliteLongitude), c.formula, 0.05);
    // The exact angle: the geometry's, not the formula's, which is off by up to 0.4 degree.
    EXPECT_NEAR(skew, geometricSkew(c.latitude, c.siteLongitude, c.satelliteLongitude), 1e-9);
    EXPECT_NEAR(skew, c.formula, 0.4);
    EXPECT_EQ(skew > 0, c.formula > 0);
  }
  // On the site's meridian exactly none, in both hemispheres and under the satellite.
  EXPECT_EQ(lnbSkew(40.0, 76.5, 76.5), 0.0);
  EXPECT_EQ(lnbSkew(-33.9, 208.8, 208.8), 0.0);
  EXPECT_EQ(lnbSkew(-30.0, -118.4, -118.4), 0.0);
  EXPECT_EQ(lnbSkew(0.0, 10.0, 10.0), 0.0);
  // On the equator itself, a quarter turn off the meridian (either way is the same line).
  EXPECT_NEAR(std::abs(lnbSkew(0.0, 10.0, 20.0)), 90.0, 1e-9);
  EXPECT_NEAR(std::abs(lnbSkew(0.0, 10.0, 0.0)), 90.0, 1e-9);
}

TEST(PointingAids, ExactSkewOverTheVisibleArc) {
  // Sites of both hemispheres, satellites across the arc each sees, far east and far west.
  for (double latitude = -75.0; latitude <= 75.0; latitude += 7.5) {
    for (double site : {-170.0, -20.0, 0.0, 95.5, 179.0}) {
      for (double offset = -75.0; offset <= 75.0; offset += 5.0) {
        if (latitude == 0 && offset == 0) continue;  // under the satellite: no vertical across
        const double skew = lnbSkew(latitude, site, site + offset);
        const double expected = geometricSkew(latitude, site, site + offset);
        ASSERT_NEAR(std::remainder(skew - expected, 180.0), 0.0, 1e-9)
            << latitude << " " << site << " " << offset;
      }
    }
  }
}

// Each shadow time, checked by the sun's azimuth at that instant from a fresh track: the sun
// stands at the satellite's azimuth, within what it moves in 10 seconds, and above the
// horizon.
void expectShadowTimesHold(double latitude, double longitude, const CalendarDate& date,
                           double satelliteLongitude, std::size_t expectedCount) {
  const SiteFrame site(latitude, -longitude);
  const SkyDirection satellite =
      toSkyDirection(site.toLocal(satelliteEarthFixedDirection(site, satelliteLongitude)));
  SunTrack track(site);
  const std::vector<double> times = shadowTimes(track, utcSecondsOf(date), satellite.azimuth);
  ASSERT_EQ(times.size(), expectedCount);
  for (double when : times) {
    SCOPED_TRACE(testing::Message() << "at " << when);
    EXPECT_GE(when, utcSecondsOf(date));
    EXPECT_LT(when, utcSecondsOf(date) + kSecondsPerDay);
    SunTrack fresh(site);
    const SkyDirection sun = fresh.direction(when);
    EXPECT_GT(sun.elevation, 0);
    const double before =
        std::remainder(fresh.direction(when - 10).azimuth - satellite.azimuth, 360);
    const double after =
        std::remainder(fresh.direction(when + 10).azimuth - satellite.azimuth, 360);
    EXPECT_LT(before * after, 0) << "the sun crosses the azimuth within 10 s of the time";
    EXPECT_NEAR(std::remainder(sun.azimuth - satellite.azimuth, 360), 0, 0.01);
  }
}

TEST(PointingAids, ShadowTimesPutTheSunAtTheSatellitesAzimuth) {
  {
    SCOPED_TRACE("Paris, Texas, Christmas Eve, GALAXY III");
    expectShadowTimesHold(33.7, 95.5, {2026, 12, 24}, 93.5, 1);
  }
  {
    SCOPED_TRACE("Paris, Texas, a satellite low in the east-south-east: the sun is never there");
    expectShadowTimesHold(33.7, 95.5, {2026, 12, 24}, 30.0, 0);
  }
  {
    SCOPED_TRACE("Sydney in January, due north: the sun passes north of the zenith at noon");
    expectShadowTimesHold(-33.87, -151.21, {2027, 1, 15}, -151.21, 1);
  }
  {
    SCOPED_TRACE("Sydney in June, due north");
    expectShadowTimesHold(-33.87, -151.21, {2027, 6, 15}, -151.21, 1);
  }
  {
    // At 10 N in June the sun rises and sets north of east and west and passes north of the
    // zenith: it never stands over the southern sky, where every satellite is.
    SCOPED_TRACE("10 N in June: never");
    expectShadowTimesHold(10.0, 0.0, {2026, 6, 21}, 0.0, 0);
  }
  {
    // At 10 N on 13 April the sun passes under a degree south of the zenith, its azimuth
    // sweeping through south at a quarter of a degree a second.
    SCOPED_TRACE("10 N in April, due south, the sun near the zenith");
    expectShadowTimesHold(10.0, 0.0, {2026, 4, 13}, 0.0, 1);
  }
}

TEST(PointingAids, OutagePeakAtTheEquinoxOnTheEquator) {
  // A site on the equator under its satellite sees it at declination 0: the peak falls on the
  // day of the March equinox (2026-03-20, 14:46 UTC), at local apparent noon, which the
  // equation of time (-7.5 minutes) puts at 12:07 UTC.
  const SiteFrame site(0.0, 0.0);
  SunTrack track(site);
  const Vector3 satellite = satelliteEarthFixedDirection(site, 0.0);
  const OutagePeak peak =
      nextOutagePeak(track, satellite, OutagePass::March, utcSecondsOf({2026, 1, 1}));
  EXPECT_GE(peak.utcSeconds, at(2026, 3, 20, 12, 6));
  EXPECT_LT(peak.utcSeconds, at(2026, 3, 20, 12, 9));
  EXPECT_LT(peak.closestDegrees, 0.1);  // 2.6 hours before the equinox: 0.04 degree
  // A minute either side, the sun is farther off.
  SunTrack fresh(site);
  EXPECT_GT(angleBetween(fresh.earthFixedDirection(peak.utcSeconds - 60), satellite),
            peak.closestDegrees);
  EXPECT_GT(angleBetween(fresh.earthFixedDirection(peak.utcSeconds + 60), satellite),
            peak.closestDegrees);
}

TEST(PointingAids, OutagePassesOfAMidLatitudeSite) {
  // Washington, D.C. and the slot at 101 W: the published outage predictions for it fall in
  // the first days of March and in the second week of October.
  const SiteFrame site(38.9, -77.0);
  SunTrack track(site);
  const Vector3 satellite = satelliteEarthFixedDirection(site, 101.0);
  const double from = utcSecondsOf({2026, 12, 24});
  const OutagePeak spring = nextOutagePeak(track, satellite, OutagePass::March, from);
  const OutagePeak autumn = nextOutagePeak(track, satellite, OutagePass::September, from);
  const CalendarDate springDate = calendarDateOf(spring.utcSeconds);
  const CalendarDate autumnDate = calendarDateOf(autumn.utcSeconds);
  EXPECT_EQ(springDate.year, 2027);
  EXPECT_EQ(springDate.month, 3);
  EXPECT_GE(springDate.day, 1);
  EXPECT_LE(springDate.day, 6);
  EXPECT_EQ(autumnDate.year, 2027);
  EXPECT_EQ(autumnDate.month, 10);
  EXPECT_GE(autumnDate.day, 6);
  EXPECT_LE(autumnDate.day, 12);
  // The sun then stands near the satellite's own declination seen from the site, and so
  // within half its daily change (0.4 degree) of it.
  EXPECT_LT(spring.closestDegrees, 0.25);
  EXPECT_LT(autumn.closestDegrees, 0.25);
  // In the early afternoon, near 14:10 Eastern Standard Time, with the sun in the south-west.
  EXPECT_NEAR(std::fmod(spring.utcSeconds, kSecondsPerDay) / 3600, 19.1, 0.5);
}

// The peak against a plain scan, every five seconds, of the sun computed in full at each
// instant (no interpolation; the earth's rotation angle from its defining formula).
TEST(PointingAids, OutagePeakAgreesWithAPlainScan) {
  const SiteFrame site(38.9, -77.0);
  SunTrack track(site);
  const Vector3 satellite = satelliteEarthFixedDirection(site, 101.0);
  const OutagePeak peak =
      nextOutagePeak(track, satellite, OutagePass::September, utcSecondsOf({2026, 6, 1}));
  double bestTime = 0, bestAngle = 360;
  for (double when = peak.utcSeconds - 600; when <= peak.utcSeconds + 600; when += 5) {
    const Vector3 place = apparentSunIntermediate(when);
    const double days = when / kSecondsPerDay + 2440587.5 - 2451545.0;
    const double rotation = 2 * std::numbers::pi * (0.7790572732640 + 1.00273781191135448 * days);
    const Vector3 fixed = {std::cos(rotation) * place[0] + std::sin(rotation) * place[1],
                           -std::sin(rotation) * place[0] + std::cos(rotation) * place[1],
                           place[2]};
    const Vector3 sun = {fixed[0] - site.position()[0], fixed[1] - site.position()[1],
                         fixed[2] - site.position()[2]};
    const double length = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    const double angle =
        angleBetween({sun[0] / length, sun[1] / length, sun[2] / length}, satellite);
    if (angle < bestAngle) {
      bestAngle = angle;
      bestTime = when;
    }
  }
  EXPECT_NEAR(peak.utcSeconds, bestTime, 60.0);
  EXPECT_NEAR(peak.closestDegrees, bestAngle, 0.001);
  EXPECT_EQ(calendarDateOf(peak.utcSeconds).year, 2026);
}

TEST(PointingAids, OutagesOfTheComingYearOnly) {
  // From a date inside the March window but past its peak, the next March pass is a year
  // on; from before the peak, this year's.
  const SiteFrame site(38.9, -77.0);
  SunTrack track(site);
  const Vector3 satellite = satelliteEarthFixedDirection(site, 101.0);
  const OutagePeak early =
      nextOutagePeak(track, satellite, OutagePass::March, utcSecondsOf({2027, 2, 20}));
  EXPECT_EQ(calendarDateOf(early.utcSeconds).year, 2027);
  const OutagePeak late =
      nextOutagePeak(track, satellite, OutagePass::March, utcSecondsOf({2027, 3, 20}));
  EXPECT_EQ(calendarDateOf(late.utcSeconds).year, 2028);
  EXPECT_EQ(calendarDateOf(late.utcSeconds).month, 3);
}

TEST(PointingAids, OneRecordPerListedSatellite) {
  const AidedSatellite listed[] = {{"Alignment Point", 95.5f, 180.0f},
                                   {"*GALAXY III", 93.5f, 176.399f}};
  const PointingAids aids = computePointingAids({2026, 12, 24}, 33.7, 95.5, listed);
  ASSERT_EQ(aids.satellites.size(), 2u);
  EXPECT_EQ(aids.compass.verdict, CompassVerdict::Usable);
  const SatelliteAids& alignment = aids.satellites[0];
  EXPECT_EQ(alignment.label, "Alignment Point");
  EXPECT_EQ(alignment.skew, 0.0);
  EXPECT_NEAR(*alignment.compassBearing, 180.0 - aids.compass.declination, 1e-4);
  EXPECT_EQ(alignment.shadowTimes.size(), 1u);
  EXPECT_NEAR(aids.satellites[1].skew, geometricSkew(33.7, 95.5, 93.5), 1e-9);
  EXPECT_GT(aids.satellites[1].springOutage.utcSeconds, utcSecondsOf({2027, 2, 15}));
  EXPECT_LT(aids.satellites[1].autumnOutage.utcSeconds, utcSecondsOf({2027, 11, 1}));
}

TEST(PointingAids, SpringAndAutumnAreTheSitesOwnSeasons) {
  // Sydney's spring is the September pass, its autumn the March one.
  const AidedSatellite listed[] = {{"Alignment Point", 208.8f, 0.0f}};
  const PointingAids aids = computePointingAids({2026, 12, 24}, -33.9, 208.8, listed);
  ASSERT_EQ(aids.satellites.size(), 1u);
  EXPECT_EQ(calendarDateOf(aids.satellites[0].springOutage.utcSeconds).month, 9);
  EXPECT_EQ(calendarDateOf(aids.satellites[0].autumnOutage.utcSeconds).month, 4);
}

}  // namespace
}  // namespace kivron

namespace kivron {
namespace {

// Sites at the edges of what the dialogue takes: the poles, the substitute latitude of the
// equator, longitudes far past a turn. Every value stays in its range.
TEST(PointingAids, ValuesStayInRangeAtTheEdges) {
  struct Site {
    double latitude, longitude;
  };
  constexpr Site kSites[] = {{90, 0},     {-90, 180},      {0.02, 0},   {-0.02, 359.9},
                             {81.2, 1e6}, {-81.2, -720.5}, {45, 283.55}};
  for (const Site& site : kSites) {
    SCOPED_TRACE(testing::Message() << site.latitude << " N " << site.longitude << " W");
    const AidedSatellite listed[] = {{"A", static_cast<float>(site.longitude), 180.0f},
                                     {"B", static_cast<float>(site.longitude - 40), 359.99f}};
    const PointingAids aids =
        computePointingAids({2027, 6, 30}, site.latitude, site.longitude, listed);
    ASSERT_EQ(aids.satellites.size(), 2u);
    for (const SatelliteAids& satellite : aids.satellites) {
      if (satellite.compassBearing) {
        EXPECT_GE(*satellite.compassBearing, 0.0);
        EXPECT_LT(*satellite.compassBearing, 360.0);
      }
      EXPECT_LE(std::abs(satellite.skew), 90.0);
      for (double when : satellite.shadowTimes) {
        EXPECT_GE(when, utcSecondsOf({2027, 6, 30}));
        EXPECT_LT(when, utcSecondsOf({2027, 7, 1}));
      }
      EXPECT_GE(satellite.springOutage.utcSeconds, utcSecondsOf({2027, 6, 30}));
      EXPECT_GE(satellite.autumnOutage.utcSeconds, utcSecondsOf({2027, 6, 30}));
      EXPECT_LT(satellite.springOutage.utcSeconds, utcSecondsOf({2028, 11, 1}));
      EXPECT_LT(satellite.autumnOutage.utcSeconds, utcSecondsOf({2028, 11, 1}));
      EXPECT_TRUE(std::isfinite(satellite.springOutage.closestDegrees));
    }
  }
}

// The motor's angle, worked by hand: the site's distance from the earth's axis N cos(lat)
// (N = a / sqrt(1 - e2 sin2 lat), WGS 84), the satellite at r = 42,164,172 m; in the site's
// meridian the satellite lies r cos(d) - N cos(lat) out and r sin(d) east, d the satellite's
// longitude east of the site's, and the angle is atan2 of the two.
TEST(PointingAids, MotorAnglesWorkedByHand) {
  struct Case {
    const char* what;
    double latitude, siteLongitude, satelliteLongitude;  // degrees west
    double angle;                                        // east positive
  };
  constexpr Case kCases[] = {
      // N cos 45 = 4,517,591 m; 36,515,244 - 4,517,591 = 31,997,653 out, 21,082,086 west.
      {"45 N, 30 to the west", 45.0, 0.0, 30.0, -33.3794},
      // N cos 33.9 = 5,299,453 m; 21,082,086 - 5,299,453 = 15,782,633 out, 36,515,244 east.
      {"33.9 S, 60 to the east", -33.9, 151.2, 91.2, 66.6250},
      // On the equator, a quarter turn: 0 - 6,378,137 out, 42,164,172 east.
      {"the equator, 90 to the east", 0.0, 10.0, -80.0, 98.6019},
      // N cos 60 = 3,197,105 m; 41,523,603 - 3,197,105 = 38,326,499 out, 7,321,732 east.
      {"60 N, 10 to the east", 60.0, 100.0, 90.0, 10.8152},
      // N cos 70 = 2,187,928 m; 29,814,572 - 2,187,928 = 27,626,644 out, 29,814,572 west.
      {"70 S, 45 to the west", -70.0, -170.0, -125.0, -47.1813},
      {"the site's meridian", 40.0, 76.5, 76.5, 0.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(motorAngle(c.latitude, c.siteLongitude, c.satelliteLongitude), c.angle, 1e-4);
  }
}

TEST(PointingAids, MountAndOffsetScaleOfTheListing) {
  // The elevation on an offset dish's scale is the listed elevation less the offset; the
  // polar axis stands at the latitude, towards the pole the site sees.
  const AidedSatellite listed[] = {{"Alignment Point", 95.5f, 180.0f, 50.8f},
                                   {"LOW EAST", 20.0f, 110.0f, 12.5f}};
  const PointingAids north = computePointingAids({2026, 12, 24}, 33.7, 95.5, listed,
                                                 {std::nullopt, std::nullopt, 22.0}, 5.5);
  EXPECT_DOUBLE_EQ(north.mount.axisElevation, 33.7);
  EXPECT_FALSE(north.mount.southern);
  EXPECT_EQ(north.mount.declination, 5.5);
  EXPECT_NEAR(*north.satellites[0].dishScaleElevation, 28.8, 1e-5);
  EXPECT_NEAR(*north.satellites[1].dishScaleElevation, -9.5, 1e-5);
  EXPECT_EQ(north.satellites[0].motorAngle, 0.0);
  EXPECT_GT(north.satellites[1].motorAngle, 75.5);  // the hour angle exceeds the longitudes'
  EXPECT_EQ(north.beamWidth, 0.0);
  EXPECT_TRUE(north.satellites[0].springWindows.empty());
  const PointingAids south = computePointingAids({2026, 12, 24}, -33.9, 208.8, listed);
  EXPECT_DOUBLE_EQ(south.mount.axisElevation, 33.9);
  EXPECT_TRUE(south.mount.southern);
  EXPECT_FALSE(south.satellites[0].dishScaleElevation);
}

TEST(PointingAids, TheSitesMeanSolarDay) {
  // The 24 hours centred on the mean noon, 240 s later for each degree west.
  const double midnight = utcSecondsOf({2026, 12, 24});
  EXPECT_EQ(localMeanDayStart({2026, 12, 24}, 0.0), midnight);
  EXPECT_EQ(localMeanDayStart({2026, 12, 24}, 95.5), midnight + 95.5 * 240);
  EXPECT_EQ(localMeanDayStart({2026, 12, 24}, -151.2), midnight - 151.2 * 240);
  EXPECT_EQ(localMeanDayStart({2026, 12, 24}, 180.0), midnight + 43200);
  EXPECT_EQ(localMeanDayStart({2026, 12, 24}, -180.0), midnight + 43200);  // the same meridian
  EXPECT_EQ(localMeanDayStart({2026, 12, 24}, 193.33), localMeanDayStart({2026, 12, 24}, -166.67));
  // Near 180 degrees the UTC day held two times of one azimuth, the next day none; the site's
  // own day holds one every day.
  const SiteFrame site(20.0, -179.5);
  const Vector3 toSatellite = satelliteEarthFixedDirection(site, 179.5);
  const double azimuth = toSkyDirection(site.toLocal(toSatellite)).azimuth;
  for (int day = 20; day <= 27; ++day) {
    SCOPED_TRACE(day);
    SunTrack track(site);
    EXPECT_EQ(shadowTimes(track, localMeanDayStart({2026, 12, day}, 179.5), azimuth).size(), 1u);
  }
}

TEST(PointingAids, CalendarArithmeticMatchesTheCLibrary) {
  // Every day from 1899 to 2101, both ways, against timegm and gmtime_r.
  for (double when = utcSecondsOf({1899, 1, 1}); when < utcSecondsOf({2102, 1, 1}); when += 86400) {
    const auto seconds = static_cast<std::time_t>(when);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    const CalendarDate date{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
    ASSERT_EQ(utcSecondsOf(date), static_cast<double>(timegm(&parts)));
    const CalendarDate back = calendarDateOf(when + 86399.9);
    ASSERT_EQ(back.year, date.year);
    ASSERT_EQ(back.month, date.month);
    ASSERT_EQ(back.day, date.day);
  }
}

TEST(PointingAids, SharedSunPlacesAreTheTracksOwn) {
  // A track reading a date's shared nodes gives what one computing its own gives.
  const SiteFrame site(-33.9, 151.2);
  SunTrack own(site);
  SunTrack shared(site, sunNodesFor({2026, 12, 24}));
  for (double when = utcSecondsOf({2026, 12, 1}); when < utcSecondsOf({2027, 12, 1});
       when += 3.7 * 86400) {
    const Vector3 a = own.earthFixedDirection(when), b = shared.earthFixedDirection(when);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(a[i], b[i]);
  }
  EXPECT_EQ(sunNodesFor({2026, 12, 24}), sunNodesFor({2026, 12, 24}));  // computed once
}

TEST(PointingAids, OutageWindowsHoldTheSunInTheBeam) {
  // A 0.6 m Ku dish (2.91 degrees) and a 3 m C dish (1.75): each day's window opens and
  // closes where the sun's edge meets the half-power beam, its peak inside, days in order.
  const SiteFrame site(33.7, -95.5);
  const Vector3 satellite = satelliteEarthFixedDirection(site, 93.5);
  for (const auto& [diameter, frequency] : {std::pair{0.6, 12.0}, std::pair{3.0, 4.0}}) {
    SCOPED_TRACE(diameter);
    SunTrack track(site);
    const OutagePeak peak =
        nextOutagePeak(track, satellite, OutagePass::March, utcSecondsOf({2026, 12, 24}));
    const double beam = halfPowerBeamWidth(diameter, frequency);
    const std::vector<OutageWindowDay> days = outageWindows(track, satellite, peak, beam);
    ASSERT_GE(days.size(), 5u);
    ASSERT_LE(days.size(), 16u);
    for (std::size_t i = 0; i < days.size(); ++i) {
      const OutageWindowDay& day = days[i];
      const double radius = std::asin(695700e3 / track.distance(day.peak.utcSeconds)) / kDegree;
      const double limit = beam / 2 + radius;
      EXPECT_NEAR(angleBetween(track.earthFixedDirection(day.start), satellite), limit, 1e-4);
      EXPECT_NEAR(angleBetween(track.earthFixedDirection(day.end), satellite), limit, 1e-4);
      EXPECT_LT(day.start, day.peak.utcSeconds);
      EXPECT_LT(day.peak.utcSeconds, day.end);
      EXPECT_LE(day.peak.closestDegrees, limit);
      if (i > 0) {
        EXPECT_NEAR(day.start - days[i - 1].start, 86400, 600);
      }
    }
    EXPECT_NE(std::find_if(
                  days.begin(), days.end(),
                  [&](const OutageWindowDay& d) { return d.peak.utcSeconds == peak.utcSeconds; }),
              days.end());
  }
  EXPECT_NEAR(halfPowerBeamWidth(0.6, 12.0), 70 * 0.0249827 / 0.6, 1e-4);
}

}  // namespace
}  // namespace kivron
