#include "geometry/pointing_aids.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <mutex>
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

// The sun's radius, metres (the IAU's nominal one).
constexpr double kSunRadius = 695700000.0;
// The sun moves across a geostationary satellite's direction at about a quarter of a degree a
// minute: a window's edge lies within this many seconds a degree of the day's peak, with room.
constexpr double kWindowSecondsPerDegree = 360.0;
// How finely the edges of a window are found.
constexpr double kWindowEdgeTolerance = 0.05;
// No pass has more days than this on either side of its peak for the beams allowed.
constexpr int kMostWindowDays = 60;

// The moment within [inside, outside] where the sun's angle to the satellite passes `limit`:
// bisection, `inside` within the limit and `outside` beyond it.
double windowEdge(SunTrack& sun, const Vector3& satellite, double inside, double outside,
                  double limit) {
  while (std::abs(outside - inside) > kWindowEdgeTolerance) {
    const double mid = (inside + outside) / 2;
    if (angleBetween(sun.earthFixedDirection(mid), satellite) <= limit) {
      inside = mid;
    } else {
      outside = mid;
    }
  }
  return (inside + outside) / 2;
}

// The window of the day whose closest approach is `peak`; none when the sun stays outside.
std::optional<OutageWindowDay> windowOfDay(SunTrack& sun, const Vector3& satellite,
                                           const OutagePeak& peak, double limit) {
  if (peak.closestDegrees > limit) return std::nullopt;
  const double reach = limit * kWindowSecondsPerDegree + kOutageSearchHalfWidth;
  return OutageWindowDay{
      windowEdge(sun, satellite, peak.utcSeconds, peak.utcSeconds - reach, limit),
      windowEdge(sun, satellite, peak.utcSeconds, peak.utcSeconds + reach, limit), peak};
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
  const CompassVerdict verdict = compassVerdict(year, field);
  return {verdict, field.declination,
          verdict == CompassVerdict::Usable && field.horizontal < kCautionCompassFieldNt};
}

double halfPowerBeamWidth(double diameter, double frequency) {
  constexpr double kSpeedOfLight = 299792458.0;  // metres a second
  constexpr double kBeamFactor = 70.0;           // degrees of half-power width per wavelength
  const double wavelength = kSpeedOfLight / (frequency * 1e9);
  return kBeamFactor * wavelength / diameter;
}

std::optional<double> compassBearing(double trueAzimuth, const CompassDeclination& compass) {
  if (compass.verdict != CompassVerdict::Usable) return std::nullopt;
  double bearing = std::fmod(trueAzimuth - compass.declination, 360.0);
  if (bearing < 0) bearing += 360.0;
  return bearing;
}

double lnbSkew(double latitude, double siteLongitude, double satelliteLongitude) {
  // On the site's meridian the two directions lie in one plane: no turn, exactly.
  if (std::remainder(satelliteLongitude - siteLongitude, 360.0) == 0) return 0.0;
  const SiteFrame site(latitude, -siteLongitude);
  const Vector3 u = satelliteEarthFixedDirection(site, satelliteLongitude);
  const double phi = latitude * kDegree, lambda = -siteLongitude * kDegree;
  const Vector3 vertical = {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda),
                            std::sin(phi)};
  const Vector3 axis = {0.0, 0.0, 1.0};
  // Both directions across the line of sight: less their parts along it.
  auto across = [&u](const Vector3& v) {
    const double along = v[0] * u[0] + v[1] * u[1] + v[2] * u[2];
    return Vector3{v[0] - along * u[0], v[1] - along * u[1], v[2] - along * u[2]};
  };
  const Vector3 b = across(vertical), a = across(axis);
  // The turn from b to a about the line of sight, right-handed about it: clockwise to an eye
  // looking along it, from behind the dish.
  const Vector3 cross = {b[1] * a[2] - b[2] * a[1], b[2] * a[0] - b[0] * a[2],
                         b[0] * a[1] - b[1] * a[0]};
  const double sine = cross[0] * u[0] + cross[1] * u[1] + cross[2] * u[2];
  const double cosine = b[0] * a[0] + b[1] * a[1] + b[2] * a[2];
  // Under the satellite, on the equator, the vertical is the line of sight: nothing to turn.
  constexpr double kNoVertical = 1e-20;
  if (b[0] * b[0] + b[1] * b[1] + b[2] * b[2] < kNoVertical) return 0.0;
  // A polarisation is a line, not an arrow: the angle counts modulo a half turn.
  double angle = std::atan2(sine, cosine) / kDegree;
  if (angle > 90.0) angle -= 180.0;
  if (angle <= -90.0) angle += 180.0;
  return angle;
}

double motorAngle(double latitude, double siteLongitude, double satelliteLongitude) {
  const SiteFrame site(latitude, -siteLongitude);
  const Vector3 satellite = geostationaryPosition(-satelliteLongitude);
  // In axes turned so that the site's meridian is the x axis: only the parts square to the
  // earth's axis count.
  const double turn = -siteLongitude * kDegree;
  const Vector3& p = site.position();
  const double c = std::cos(turn), s = std::sin(turn);
  const double x = c * (satellite[0] - p[0]) + s * (satellite[1] - p[1]);
  const double y = -s * (satellite[0] - p[0]) + c * (satellite[1] - p[1]);
  return std::atan2(y, x) / kDegree;
}

double localMeanDayStart(const CalendarDate& date, double longitude) {
  // The mean noon stands 240 s later for each degree west; longitudes to (-180, 180].
  double west = std::remainder(longitude, 360.0);
  if (west <= -180.0) west += 360.0;
  return utcSecondsOf(date) + west * (kSecondsPerDay / 360.0);
}

std::shared_ptr<const SunNodes> sunNodesFor(const CalendarDate& date) {
  // The stretch covers the site's day whatever its longitude, the outage passes of this year
  // and the next, and the days of their windows on either side.
  constexpr double kBefore = 40 * kSecondsPerDay;
  static std::mutex guard;
  static std::vector<std::pair<double, std::shared_ptr<const SunNodes>>> kept;
  const double start = utcSecondsOf(date);
  const std::lock_guard<std::mutex> lock(guard);
  for (const auto& [when, nodes] : kept) {
    if (when == start) return nodes;
  }
  auto nodes = std::make_shared<const SunNodes>(
      start - kBefore, utcSecondsOf({date.year + 1, 12, 31}) + kSecondsPerDay);
  // A run has one date; a long-lived caller with many keeps the last few.
  constexpr std::size_t kKeptDates = 4;
  if (kept.size() == kKeptDates) kept.erase(kept.begin());
  kept.emplace_back(start, nodes);
  return nodes;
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

std::vector<OutageWindowDay> outageWindows(SunTrack& sun, const Vector3& satellite,
                                           const OutagePeak& peak, double beamWidth) {
  const double limit =
      beamWidth / 2 + std::asin(kSunRadius / sun.distance(peak.utcSeconds)) / kDegree;
  std::vector<OutageWindowDay> days;
  const double satelliteAngle = axialAngle(satellite);
  // From the pass's peak day outwards, each way, while the sun still enters the beam.
  for (const int direction : {-1, 1}) {
    for (int day = direction == -1 ? 0 : 1; day <= kMostWindowDays; ++day) {
      const double crossing =
          onHourCircle(sun, peak.utcSeconds + direction * day * kSecondsPerDay, satelliteAngle, 2);
      const OutagePeak closest =
          day == 0 ? peak
                   : closestApproach(sun, satellite, crossing - kOutageSearchHalfWidth,
                                     crossing + kOutageSearchHalfWidth);
      const std::optional<OutageWindowDay> window = windowOfDay(sun, satellite, closest, limit);
      if (!window) break;
      days.push_back(*window);
    }
  }
  std::sort(days.begin(), days.end(),
            [](const OutageWindowDay& a, const OutageWindowDay& b) { return a.start < b.start; });
  return days;
}

PointingAids computePointingAids(const CalendarDate& date, double latitude, double longitude,
                                 std::span<const AidedSatellite> satellites,
                                 const DishOptions& dish, std::optional<double> listedDeclination) {
  PointingAids aids;
  aids.date = date;
  aids.compass = compassDeclination(date, latitude, longitude);
  aids.dayStart = localMeanDayStart(date, longitude);
  aids.mount = {std::abs(latitude), listedDeclination};
  aids.dish = dish;
  if (dish.diameter && dish.frequency) {
    aids.beamWidth = halfPowerBeamWidth(*dish.diameter, *dish.frequency);
  }
  const SiteFrame site(latitude, -longitude);
  SunTrack sun(site, sunNodesFor(date));
  const double dateStart = utcSecondsOf(date);
  const bool southern = latitude < 0;
  for (const AidedSatellite& listed : satellites) {
    SatelliteAids entry;
    entry.label = listed.label;
    entry.longitude = listed.longitude;
    entry.azimuth = listed.azimuth;
    entry.compassBearing = compassBearing(listed.azimuth, aids.compass);
    entry.skew = lnbSkew(latitude, longitude, listed.longitude);
    entry.motorAngle = motorAngle(latitude, longitude, listed.longitude);
    if (dish.offsetAngle) entry.dishScaleElevation = listed.elevation - *dish.offsetAngle;
    const Vector3 toSatellite = satelliteEarthFixedDirection(site, listed.longitude);
    entry.shadowTimes =
        shadowTimes(sun, aids.dayStart, toSkyDirection(site.toLocal(toSatellite)).azimuth);
    const OutagePeak march = nextOutagePeak(sun, toSatellite, OutagePass::March, dateStart);
    const OutagePeak september = nextOutagePeak(sun, toSatellite, OutagePass::September, dateStart);
    entry.springOutage = southern ? september : march;
    entry.autumnOutage = southern ? march : september;
    if (aids.beamWidth > 0) {
      entry.springWindows = outageWindows(sun, toSatellite, entry.springOutage, aids.beamWidth);
      entry.autumnWindows = outageWindows(sun, toSatellite, entry.autumnOutage, aids.beamWidth);
    }
    aids.satellites.push_back(std::move(entry));
  }
  return aids;
}

}  // namespace kivron
