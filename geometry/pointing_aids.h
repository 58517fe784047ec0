// The pointing aids for the listed satellites of one site on one date: the compass bearing
// (the listed true azimuth less the magnetic declination), the LNB skew, the times when the
// sun stands at the satellite's azimuth, and the peaks of the spring and autumn sun outages.
// Pure arithmetic: a site, a date and the listed entries in, values out. Writing them is
// listing/pointing_aids_listing.h's job.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "floor/text.h"
#include "geometry/magnetic_field.h"
#include "geometry/sky_direction.h"
#include "geometry/sun_track.h"

namespace kivron {

/// A day of the Gregorian calendar.
struct CalendarDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to the month's length
};

/// The years a date may have: the earth's orbit series behind the sun's place holds from
/// 1900 to 2100.
inline constexpr int kFirstAidsYear = 1900;
inline constexpr int kLastAidsYear = 2100;

/// Whether `date` is a real day of the calendar within kFirstAidsYear to kLastAidsYear.
bool isAidsDate(const CalendarDate& date);
/// Seconds since 1970 of 0 h UTC on `date`.
double utcSecondsOf(const CalendarDate& date);
/// The UTC date on which `utcSeconds` falls.
CalendarDate calendarDateOf(double utcSeconds);

/// One satellite of the listing, as the aids need it.
struct AidedSatellite {
  Text label;
  float longitude = 0.0f;  // degrees west, as the listing shows it
  float azimuth = 0.0f;    // the listed true azimuth, degrees
};

/// The magnetic declination of the site on the date, and whether a compass may be used.
struct CompassDeclination {
  CompassVerdict verdict = CompassVerdict::Usable;
  double declination = 0.0;  // degrees, east positive; meaningful when verdict is Usable
};

/// The moment of an outage pass when the sun comes closest to the satellite's direction.
struct OutagePeak {
  double utcSeconds = 0.0;
  double closestDegrees = 0.0;  // angle between the sun's centre and the satellite
};

/// The aids for one listed satellite: a plain record, also the fields of the CSV and JSON
/// forms.
struct SatelliteAids {
  Text label;
  float longitude = 0.0f;                // degrees west
  float azimuth = 0.0f;                  // the listed true azimuth
  std::optional<double> compassBearing;  // none when the compass may not be used
  double skew = 0.0;                     // degrees, positive clockwise seen from behind
  std::vector<double> shadowTimes;       // seconds since 1970, UTC, in order
  OutagePeak springOutage;               // of the site's own seasons: the September pass
  OutagePeak autumnOutage;               // is spring south of the equator
};

struct PointingAids {
  CalendarDate date;
  CompassDeclination compass;
  std::vector<SatelliteAids> satellites;  // in listing order
};

/// The site's declination on `date`. `latitude` degrees north, `longitude` degrees west.
CompassDeclination compassDeclination(const CalendarDate& date, double latitude, double longitude);

/// `trueAzimuth` less the declination, brought into 0 (inclusive) to 360; none when the
/// compass may not be used.
std::optional<double> compassBearing(double trueAzimuth, const CompassDeclination& compass);

/// The LNB skew for linear polarisation: atan(sin(satellite - site longitude) / tan(latitude))
/// with longitudes west, in degrees. Positive means turn the LNB clockwise as seen from behind
/// the dish, looking towards the satellite: a satellite west of a northern site, east of a
/// southern one. Zero on the site's own meridian; +-90 on the equator off the meridian.
double lnbSkew(double latitude, double siteLongitude, double satelliteLongitude);

/// The earth-fixed unit vector from `site` to the geostationary satellite at `longitude`
/// degrees west, on the WGS 84 ellipsoid.
Vector3 satelliteEarthFixedDirection(const SiteFrame& site, double longitude);

/// The instants of the UTC day starting at `dayStart` when the sun's centre, above the
/// horizon, stands at `azimuth` degrees. In order; none, one or more. (For a geostationary
/// satellite there is at most one: the sun's azimuth turns back only on the polar side of
/// east and west, where such a satellite never stands.)
std::vector<double> shadowTimes(SunTrack& sun, double dayStart, double azimuth);

/// Sampling step of the sun's azimuth through a day; two passes of one azimuth closer than
/// this would be missed.
inline constexpr double kShadowStepSeconds = 600.0;

/// The two outage passes of a year, each around an equinox: the March pass (February to
/// April) is spring north of the equator and autumn south of it, the September pass (August
/// to October) the other way round.
enum class OutagePass { March, September };

/// The peak of the first `pass` whose peak is not before `from`.
OutagePeak nextOutagePeak(SunTrack& sun, const Vector3& satellite, OutagePass pass, double from);

/// Everything above for the site and the listed satellites on `date`. `latitude` is the
/// latitude the listing ran with, `longitude` degrees west.
PointingAids computePointingAids(const CalendarDate& date, double latitude, double longitude,
                                 std::span<const AidedSatellite> satellites);

}  // namespace kivron
