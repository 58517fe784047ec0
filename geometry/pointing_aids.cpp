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

// `x` brought into -turn/2..turn/2 by whole turns; `x` is never more than a few turns off.
double wrapped(double x, double turn) {
  while (x > turn / 2) x -= turn;
  while (x < -turn / 2) x += turn;
  return x;
}

// The moment within [low, high] where `f` changes sign, `f` taking the signs `lowValue` and
// `highValue` at the ends: regula falsi with the Illinois step, until the bracket is narrower
// than `tolerance` seconds or `f` is within `small` of 0.
template <typename F>
double signChange(F f, double low, double lowValue, double high, double highValue, double tolerance,
                  double small) {
  constexpr int kIterations = 40;  // a bound only: the Illinois step closes in a few
  int side = 0;
  for (int i = 0; i < kIterations && high - low > tolerance; ++i) {
    const double mid = (low * highValue - high * lowValue) / (highValue - lowValue);
    const double value = f(mid);
    if (std::abs(value) < small) return mid;
    if ((value < 0) == (lowValue < 0)) {
      low = mid;
      lowValue = value;
      if (side == -1) highValue /= 2;
      side = -1;
    } else {
      high = mid;
      highValue = value;
      if (side == 1) lowValue /= 2;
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
    guess +=
        wrapped(axialAngle(sun.earthFixedDirection(guess)) - satelliteAngle, 2 * std::numbers::pi) /
        kSunAngularRate;
  }
  return guess;
}

// The squared chord between the sun's direction at `when` and the satellite's: smooth
// through the closest approach, where the angle itself has a corner when it reaches 0.
double chordSquared(SunTrack& sun, const Vector3& satellite, double when) {
  const Vector3 d = sun.earthFixedDirection(when);
  const double x = d[0] - satellite[0], y = d[1] - satellite[1], z = d[2] - satellite[2];
  return x * x + y * y + z * z;
}

// The closest approach within [low, high]: a golden-section search of the angle.
OutagePeak goldenApproach(SunTrack& sun, const Vector3& satellite, double low, double high) {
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

// The closest approach near `guess`, within kOutageSearchHalfWidth of it. Across the
// satellite's direction the sun moves on a nearly straight line at a nearly even rate, so the
// squared chord is nearly a parabola in time (to a few parts in 10^5 over ten minutes): its
// vertex from three points. Should the points not make a cup around it, the golden section
// over the whole stretch.
OutagePeak closestApproach(SunTrack& sun, const Vector3& satellite, double guess) {
  constexpr double h = 300.0;
  const double before = chordSquared(sun, satellite, guess - h);
  const double at = chordSquared(sun, satellite, guess);
  const double after = chordSquared(sun, satellite, guess + h);
  const double curve = before - 2 * at + after;
  const double shift = curve > 0 ? h * (before - after) / (2 * curve) : 2 * h;
  if (!(std::abs(shift) <= h)) {
    return goldenApproach(sun, satellite, guess - kOutageSearchHalfWidth,
                          guess + kOutageSearchHalfWidth);
  }
  // The parabola's lowest value is the squared chord of the closest approach.
  const double lowest = std::max(at - (before - after) * (before - after) / (8 * curve), 0.0);
  return {guess + shift, 2 * std::asin(std::sqrt(lowest) / 2) / kDegree};
}

// The sun's geocentric declination, radians, between the nodes: what sets which day of a pass
// comes closest (the site's parallax moves it by under 9 arcseconds).
double sunDeclination(SunTrack& sun, double when) {
  return sun.geocentricAngles(when).declination;
}

// The first moment from `start` on when the sun's geocentric place crosses the half-plane
// through the earth's axis at `satelliteAngle`: its right ascension less the earth's rotation
// angle, which runs on at nearly a turn a day, met by one step. (Seen from the site the sun
// crosses within a second of this; the closest approach is searched around it.)
double geocentricCrossing(SunTrack& sun, double start, double satelliteAngle) {
  auto offset = [&](double when) {
    return sun.geocentricAngles(when).ascension - earthRotationAngle(when) - satelliteAngle;
  };
  constexpr double kTurn = 2 * std::numbers::pi;
  double ahead = std::fmod(-offset(start), kTurn);
  if (ahead < 0) ahead += kTurn;
  const double when = start + ahead / kSunAngularRate;
  return when + wrapped(offset(when), kTurn) / kSunAngularRate;
}

OutagePeak outagePeakOfYear(SunTrack& sun, const Vector3& satellite, const OutageWindow& window,
                            int year) {
  const double satelliteAngle = axialAngle(satellite);
  const double satelliteDeclination = std::asin(satellite[2]);
  const double first = utcSecondsOf({year, window.firstMonth, window.firstDay});
  const double last = utcSecondsOf({year, window.lastMonth, window.lastDay}) + kSecondsPerDay;
  // 1. When the sun's declination reaches the satellite's: through the window it runs one way,
  //    so it crosses it once (or the end nearer to it stands for it).
  auto offset = [&](double when) { return sunDeclination(sun, when) - satelliteDeclination; };
  const double lowSide = offset(first), highSide = offset(last);
  double middle = std::abs(lowSide) < std::abs(highSide) ? first : last;
  if ((lowSide < 0) != (highSide < 0)) {
    // Two Newton steps with the window's mean rate bring it within minutes: enough to tell
    // the day.
    const double rate = (highSide - lowSide) / (last - first);
    middle = first - lowSide / rate;
    for (int i = 0; i < 2; ++i) middle = std::clamp(middle - offset(middle) / rate, first, last);
  }
  // 2. Of the sun's crossings of the satellite's hour circle either side of that moment, the
  //    one where the declinations differ less is the day of the peak (at a crossing the
  //    angle is nearly that difference). Only when the two differ by about as much as the
  //    site's parallax can move them are both searched.
  const double crossing = geocentricCrossing(sun, middle - kSecondsPerDay / 2, satelliteAngle);
  const double other = crossing + (crossing > middle ? -kSecondsPerDay : kSecondsPerDay);
  auto inWindow = [&](double when) { return when >= first && when < last; };
  auto gap = [&](double when) { return std::abs(offset(when)); };
  if (!inWindow(crossing)) return closestApproach(sun, satellite, inWindow(other) ? other : middle);
  if (!inWindow(other)) return closestApproach(sun, satellite, crossing);
  const double crossingGap = gap(crossing), otherGap = gap(other);
  constexpr double kCloseCall = 0.01 * kDegree;
  if (std::abs(crossingGap - otherGap) > kCloseCall) {
    return closestApproach(sun, satellite, crossingGap < otherGap ? crossing : other);
  }
  const OutagePeak a = closestApproach(sun, satellite, crossing);
  const OutagePeak b = closestApproach(sun, satellite, other);
  return a.closestDegrees <= b.closestDegrees ? a : b;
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

// The moment within [inside, outside] where the sun's angle to the satellite passes `limit`,
// `inside` within the limit and `outside` beyond it.
double windowEdge(SunTrack& sun, const Vector3& satellite, double inside, double outside,
                  double limit) {
  auto beyond = [&](double when) {
    return angleBetween(sun.earthFixedDirection(when), satellite) - limit;
  };
  constexpr double kCloseEnough = 1e-6;  // degrees: the sun moves 0.004 a second
  const double low = std::min(inside, outside), high = std::max(inside, outside);
  return signChange(beyond, low, beyond(low), high, beyond(high), kWindowEdgeTolerance,
                    kCloseEnough);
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

// Days and dates of the proleptic Gregorian calendar by whole-number arithmetic (eras of
// 400 years, years from March), as the C library's timegm and gmtime_r count them but
// without their time-zone machinery: the searches convert dates often.
double utcSecondsOf(const CalendarDate& date) {
  const long long y = date.year - (date.month <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yearOfEra = y - era * 400;
  const long long m = date.month;
  const long long dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const long long days = era * 146097 + dayOfEra - 719468;  // 719468: 0000-03-01 to 1970
  return static_cast<double>(days) * kSecondsPerDay;
}

CalendarDate calendarDateOf(double utcSeconds) {
  const long long days = static_cast<long long>(std::floor(utcSeconds / kSecondsPerDay)) + 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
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

namespace {

// The skew for the line of sight `u` from `site`, at `latitude` and `siteLongitude` west.
double skewAlong(double latitude, double siteLongitude, const Vector3& u) {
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
  // Under the satellite, on the equator, the vertical is the line of sight: nothing to turn.
  constexpr double kNoVertical = 1e-20;
  if (b[0] * b[0] + b[1] * b[1] + b[2] * b[2] < kNoVertical) return 0.0;
  // The turn from b to a about the line of sight, right-handed about it: clockwise to an eye
  // looking along it, from behind the dish.
  const Vector3 cross = {b[1] * a[2] - b[2] * a[1], b[2] * a[0] - b[0] * a[2],
                         b[0] * a[1] - b[1] * a[0]};
  const double sine = cross[0] * u[0] + cross[1] * u[1] + cross[2] * u[2];
  const double cosine = b[0] * a[0] + b[1] * a[1] + b[2] * a[2];
  // A polarisation is a line, not an arrow: the angle counts modulo a half turn.
  double angle = std::atan2(sine, cosine) / kDegree;
  if (angle > 90.0) angle -= 180.0;
  if (angle <= -90.0) angle += 180.0;
  return angle;
}

// The motor angle from `site`, at `siteLongitude` west.
double motorAngleFrom(const SiteFrame& site, double siteLongitude, double satelliteLongitude) {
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

// On the site's meridian the directions lie in one plane: no skew and no motor turn, exactly.
bool onMeridian(double siteLongitude, double satelliteLongitude) {
  return std::remainder(satelliteLongitude - siteLongitude, 360.0) == 0;
}

}  // namespace

double lnbSkew(double latitude, double siteLongitude, double satelliteLongitude) {
  if (onMeridian(siteLongitude, satelliteLongitude)) return 0.0;
  const SiteFrame site(latitude, -siteLongitude);
  return skewAlong(latitude, siteLongitude, satelliteEarthFixedDirection(site, satelliteLongitude));
}

double motorAngle(double latitude, double siteLongitude, double satelliteLongitude) {
  if (onMeridian(siteLongitude, satelliteLongitude)) return 0.0;
  return motorAngleFrom(SiteFrame(latitude, -siteLongitude), siteLongitude, satelliteLongitude);
}

double localMeanDayStart(const CalendarDate& date, double longitude) {
  // The mean noon stands 240 s later for each degree west; longitudes to (-180, 180].
  double west = std::remainder(longitude, 360.0);
  if (west <= -180.0) west += 360.0;
  return utcSecondsOf(date) + west * (kSecondsPerDay / 360.0);
}

std::vector<SunNodes::Stretch> sunStretchesFor(const CalendarDate& date) {
  // The site's day, whatever its longitude, and the outage windows nextOutagePeak searches
  // from the date (this year's, when it does not end before the date, and the next year's),
  // with the days of their outage windows either side.
  constexpr double kWindowMargin = 20 * kSecondsPerDay;
  const double start = utcSecondsOf(date);
  std::vector<SunNodes::Stretch> stretches = {{start - kSecondsPerDay, start + 2 * kSecondsPerDay}};
  for (const OutageWindow& window : {kMarchWindow, kSeptemberWindow}) {
    const auto stretch = [&](int year) {
      return SunNodes::Stretch{
          utcSecondsOf({year, window.firstMonth, window.firstDay}) - kWindowMargin,
          utcSecondsOf({year, window.lastMonth, window.lastDay}) + kSecondsPerDay + kWindowMargin};
    };
    const SunNodes::Stretch thisYear = stretch(date.year);
    if (start < thisYear.to - kWindowMargin) stretches.push_back(thisYear);
    if (start > thisYear.from + kWindowMargin) stretches.push_back(stretch(date.year + 1));
  }
  return stretches;
}

std::shared_ptr<const SunNodes> sunNodesFor(const CalendarDate& date) {
  static std::mutex guard;
  static std::vector<std::pair<double, std::shared_ptr<const SunNodes>>> kept;
  const double start = utcSecondsOf(date);
  const std::lock_guard<std::mutex> lock(guard);
  for (const auto& [when, nodes] : kept) {
    if (when == start) return nodes;
  }
  auto nodes = std::make_shared<const SunNodes>(sunStretchesFor(date));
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
  // The sun stands at the azimuth when it crosses the vertical plane through it, on the
  // satellite's side of the site: the part of its direction across the plane, a smooth
  // function of time, changes sign there, where its part along the azimuth is positive.
  const double c = std::cos(azimuth * kDegree), s = std::sin(azimuth * kDegree);
  auto across = [c, s](const Vector3& local) { return local[0] * c - local[1] * s; };
  auto along = [c, s](const Vector3& local) { return local[0] * s + local[1] * c; };
  std::vector<double> times;
  const int steps = static_cast<int>(kSecondsPerDay / kShadowStepSeconds);
  const std::vector<Vector3>& day = sun.samples(dayStart, kShadowStepSeconds, steps + 1);
  constexpr double kTolerance = 0.01;    // seconds
  constexpr double kCloseEnough = 1e-9;  // of the unit vector: the sun moves 7e-5 a second
  for (int i = 1; i <= steps; ++i) {
    const Vector3& previous = day[i - 1];
    const Vector3& next = day[i];
    const double before = across(previous), after = across(next);
    if ((before < 0) == (after < 0)) continue;
    if (along(previous) <= 0 && along(next) <= 0) continue;  // the far side of the site
    if (previous[2] <= 0 && next[2] <= 0) continue;          // the sun is down
    const double low = dayStart + (i - 1) * kShadowStepSeconds;
    const double when =
        signChange([&](double t) { return across(sun.localDirection(t)); }, low, before,
                   low + kShadowStepSeconds, after, kTolerance, kCloseEnough);
    const Vector3 there = sun.localDirection(when);
    if (when < dayStart + kSecondsPerDay && there[2] > 0 && along(there) > 0) {
      times.push_back(when);
    }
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
  // The sun's apparent radius changes by a second of arc a week: taken on each day's peak.
  auto limitAt = [&](double when) {
    return beamWidth / 2 + std::asin(kSunRadius / sun.distance(when)) / kDegree;
  };
  std::vector<OutageWindowDay> days;
  const double satelliteAngle = axialAngle(satellite);
  // From the pass's peak day outwards, each way, while the sun still enters the beam.
  for (const int direction : {-1, 1}) {
    for (int day = direction == -1 ? 0 : 1; day <= kMostWindowDays; ++day) {
      const double crossing =
          onHourCircle(sun, peak.utcSeconds + direction * day * kSecondsPerDay, satelliteAngle, 2);
      const OutagePeak closest = day == 0 ? peak : closestApproach(sun, satellite, crossing);
      const std::optional<OutageWindowDay> window =
          windowOfDay(sun, satellite, closest, limitAt(closest.utcSeconds));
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
  aids.mount = {std::abs(latitude), latitude < 0, listedDeclination};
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
    const Vector3 toSatellite = satelliteEarthFixedDirection(site, listed.longitude);
    if (!onMeridian(longitude, listed.longitude)) {
      entry.skew = skewAlong(latitude, longitude, toSatellite);
      entry.motorAngle = motorAngleFrom(site, longitude, listed.longitude);
    }
    if (dish.offsetAngle) entry.dishScaleElevation = listed.elevation - *dish.offsetAngle;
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
