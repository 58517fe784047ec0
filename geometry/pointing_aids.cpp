#include "geometry/pointing_aids.h"

#include <cmath>
#include <ctime>
#include <numbers>

namespace kivron {
namespace {

// The outage passes are searched from the first to the last day of these windows: the sun's
// declination then runs from about -12.5 to +13 degrees (March) and +11 to -14 (September),
// beyond the +-8.7 degrees at which a geostationary satellite can stand from any site.
struct OutageWindow {
  int firstMonth, firstDay, lastMonth, lastDay;
};
constexpr OutageWindow kMarchWindow = {2, 15, 4, 25};
constexpr OutageWindow kSeptemberWindow = {8, 25, 10, 31};

// How finely the moment of closest approach is found: well below the minute the peak is
// given to.
constexpr double kOutageTimeTolerance = 1.0;
// The closest approach of a day lies within this of the moment the sun crosses the
// satellite's hour circle.
constexpr double kOutageSearchHalfWidth = 900.0;
// The sun's hour angle advances by a full turn in one solar day.
constexpr double kSunAngularRate = 2 * std::numbers::pi / kSecondsPerDay;

double azimuthOffset(double azimuth, double target) {
  return std::remainder(azimuth - target, 360.0);
}

// The sun's azimuth less `target`, through -180..180, and whether the sun is up.
struct AzimuthSample {
  double offset;
  bool up;
};
AzimuthSample sampleAzimuth(SunTrack& sun, double when, double target) {
  const SkyDirection d = sun.direction(when);
  return {azimuthOffset(d.azimuth, target), d.elevation > 0};
}

// The moment, within [low, high], where the azimuth offset changes sign: regula falsi with
// the Illinois step, to well under a second.
double refineShadowTime(SunTrack& sun, double target, double low, double lowOffset, double high,
                        double highOffset) {
  constexpr int kIterations = 40;      // a bound only: the Illinois step closes in about 10
  constexpr double kTolerance = 0.01;  // seconds: far below the 10 s the times must hold
  int side = 0;
  for (int i = 0; i < kIterations && high - low > kTolerance; ++i) {
    const double mid = (low * highOffset - high * lowOffset) / (highOffset - lowOffset);
    const double offset = sampleAzimuth(sun, mid, target).offset;
    if ((offset < 0) == (lowOffset < 0)) {
      low = mid;
      lowOffset = offset;
      if (side == -1) highOffset /= 2;
      side = -1;
    } else {
      high = mid;
      highOffset = offset;
      if (side == 1) lowOffset /= 2;
      side = 1;
    }
  }
  return (low + high) / 2;
}

// The earth-fixed "longitude" of a direction: the angle about the earth's axis.
double axialAngle(const Vector3& v) {
  return std::atan2(v[1], v[0]);
}

// Moves `guess` onto the moment the sun crosses the half-plane through the earth's axis that
// holds the satellite's direction, where its closest approach of the day lies: Newton steps
// with the rate of a turn a day.
double onHourCircle(SunTrack& sun, double guess, double satelliteAngle, int steps) {
  for (int i = 0; i < steps; ++i) {
    guess += std::remainder(axialAngle(sun.earthFixedDirection(guess)) - satelliteAngle,
                            2 * std::numbers::pi) /
             kSunAngularRate;
  }
  return guess;
}

// The first such crossing from `start` on.
double nextHourCircleCrossing(SunTrack& sun, double start, double satelliteAngle) {
  double offset = std::remainder(axialAngle(sun.earthFixedDirection(start)) - satelliteAngle,
                                 2 * std::numbers::pi);
  if (offset < 0) offset += 2 * std::numbers::pi;
  return onHourCircle(sun, start + offset / kSunAngularRate, satelliteAngle, 3);
}

// The closest approach within [low, high]: a golden-section search of the angle.
OutagePeak closestApproach(SunTrack& sun, const Vector3& satellite, double low, double high) {
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  auto angle = [&](double when) { return angleBetween(sun.earthFixedDirection(when), satellite); };
  double a = high - ratio * (high - low), b = low + ratio * (high - low);
  double fa = angle(a), fb = angle(b);
  while (high - low > kOutageTimeTolerance) {
    if (fa < fb) {
      high = b;
      b = a;
      fb = fa;
      a = high - ratio * (high - low);
      fa = angle(a);
    } else {
      low = a;
      a = b;
      fa = fb;
      b = low + ratio * (high - low);
      fb = angle(b);
    }
  }
  const double when = (low + high) / 2;
  return {when, angle(when)};
}

OutagePeak outagePeakOfYear(SunTrack& sun, const Vector3& satellite, const OutageWindow& window,
                            int year) {
  const double satelliteAngle = axialAngle(satellite);
  const double first = utcSecondsOf({year, window.firstMonth, window.firstDay});
  const double last = utcSecondsOf({year, window.lastMonth, window.lastDay}) + kSecondsPerDay;
  // 1. The sun's daily closest approaches, one per crossing of the satellite's hour circle.
  double bestCrossing = first, bestAngle = 360.0;
  double when = nextHourCircleCrossing(sun, first, satelliteAngle);
  while (when < last) {
    const double angle = angleBetween(sun.earthFixedDirection(when), satellite);
    if (angle < bestAngle) {
      bestAngle = angle;
      bestCrossing = when;
    }
    // A day on, the crossing has moved by well under a minute: one step finds it again.
    when = onHourCircle(sun, when + kSecondsPerDay, satelliteAngle, 1);
  }
  // 2. The moment itself, around the closest crossing.
  return closestApproach(sun, satellite, bestCrossing - kOutageSearchHalfWidth,
                         bestCrossing + kOutageSearchHalfWidth);
}

}  // namespace

bool isAidsDate(const CalendarDate& date) {
  if (date.year < kFirstAidsYear || date.year > kLastAidsYear) return false;
  if (date.month < 1 || date.month > 12 || date.day < 1) return false;
  // The C library carries a day past its month's end into the next month: a real day is
  // one that comes back as it went in.
  const CalendarDate back = calendarDateOf(utcSecondsOf(date));
  return back.month == date.month && back.day == date.day;
}

double utcSecondsOf(const CalendarDate& date) {
  std::tm parts{};
  parts.tm_year = date.year - 1900;
  parts.tm_mon = date.month - 1;
  parts.tm_mday = date.day;
  return static_cast<double>(timegm(&parts));
}

CalendarDate calendarDateOf(double utcSeconds) {
  const auto when = static_cast<std::time_t>(std::floor(utcSeconds / kSecondsPerDay)) *
                    static_cast<std::time_t>(kSecondsPerDay);
  std::tm parts{};
  gmtime_r(&when, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

CompassDeclination compassDeclination(const CalendarDate& date, double latitude, double longitude) {
  const double year = decimalYearOf(date.year, date.month, date.day);
  const MagneticField field = evaluateMagneticField(year, latitude, -longitude);
  return {compassVerdict(year, field), field.declination};
}

std::optional<double> compassBearing(double trueAzimuth, const CompassDeclination& compass) {
  if (compass.verdict != CompassVerdict::Usable) return std::nullopt;
  double bearing = std::fmod(trueAzimuth - compass.declination, 360.0);
  if (bearing < 0) bearing += 360.0;
  return bearing;
}

double lnbSkew(double latitude, double siteLongitude, double satelliteLongitude) {
  const double sine = std::sin((satelliteLongitude - siteLongitude) * kDegree);
  const double tangent = std::tan(latitude * kDegree);
  if (tangent == 0) {  // on the equator: a quarter turn either way, or none on the meridian
    return sine == 0 ? 0.0 : std::copysign(90.0, sine);
  }
  return std::atan(sine / tangent) / kDegree;
}

Vector3 satelliteEarthFixedDirection(const SiteFrame& site, double longitude) {
  const Vector3 satellite = geostationaryPosition(-longitude);
  const Vector3& p = site.position();
  Vector3 d = {satellite[0] - p[0], satellite[1] - p[1], satellite[2] - p[2]};
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (double& c : d) c /= length;
  return d;
}

std::vector<double> shadowTimes(SunTrack& sun, double dayStart, double azimuth) {
  std::vector<double> times;
  const int steps = static_cast<int>(kSecondsPerDay / kShadowStepSeconds);
  const std::vector<SkyDirection>& day = sun.samples(dayStart, kShadowStepSeconds, steps + 1);
  auto sample = [&](int i) {
    return AzimuthSample{azimuthOffset(day[i].azimuth, azimuth), day[i].elevation > 0};
  };
  double before = dayStart;
  AzimuthSample previous = sample(0);
  for (int i = 1; i <= steps; ++i) {
    const double after = dayStart + i * kShadowStepSeconds;
    const AzimuthSample next = sample(i);
    // A change of sign across zero, not the jump from +180 to -180 on the far side.
    const bool crosses = (previous.offset < 0) != (next.offset < 0) &&
                         std::abs(previous.offset - next.offset) < 180.0;
    if ((previous.up || next.up) && crosses) {
      const double when =
          refineShadowTime(sun, azimuth, before, previous.offset, after, next.offset);
      if (when < dayStart + kSecondsPerDay && sun.direction(when).elevation > 0) {
        times.push_back(when);
      }
    }
    before = after;
    previous = next;
  }
  return times;
}

OutagePeak nextOutagePeak(SunTrack& sun, const Vector3& satellite, OutagePass pass, double from) {
  const OutageWindow& window = pass == OutagePass::March ? kMarchWindow : kSeptemberWindow;
  const int year = calendarDateOf(from).year;
  const double windowEnd = utcSecondsOf({year, window.lastMonth, window.lastDay}) + kSecondsPerDay;
  if (from < windowEnd) {
    const OutagePeak peak = outagePeakOfYear(sun, satellite, window, year);
    if (peak.utcSeconds >= from) return peak;
  }
  return outagePeakOfYear(sun, satellite, window, year + 1);
}

PointingAids computePointingAids(const CalendarDate& date, double latitude, double longitude,
                                 std::span<const AidedSatellite> satellites) {
  PointingAids aids;
  aids.date = date;
  aids.compass = compassDeclination(date, latitude, longitude);
  const SiteFrame site(latitude, -longitude);
  SunTrack sun(site);
  const double dayStart = utcSecondsOf(date);
  const bool southern = latitude < 0;
  for (const AidedSatellite& listed : satellites) {
    SatelliteAids entry;
    entry.label = listed.label;
    entry.longitude = listed.longitude;
    entry.azimuth = listed.azimuth;
    entry.compassBearing = compassBearing(listed.azimuth, aids.compass);
    entry.skew = lnbSkew(latitude, longitude, listed.longitude);
    const Vector3 toSatellite = satelliteEarthFixedDirection(site, listed.longitude);
    entry.shadowTimes =
        shadowTimes(sun, dayStart, toSkyDirection(site.toLocal(toSatellite)).azimuth);
    const OutagePeak march = nextOutagePeak(sun, toSatellite, OutagePass::March, dayStart);
    const OutagePeak september = nextOutagePeak(sun, toSatellite, OutagePass::September, dayStart);
    entry.springOutage = southern ? september : march;
    entry.autumnOutage = southern ? march : september;
    aids.satellites.push_back(std::move(entry));
  }
  return aids;
}

}  // namespace kivron
