// The pointing aids for the listed satellites of one site on one date: the compass bearing
// (the listed true azimuth less the magnetic declination), the LNB skew, the times when the
// sun stands at the satellite's azimuth, the peaks of the spring and autumn sun outages (and,
// for a given dish, their daily windows), the motor angle of a polar mount and the elevation
// on an offset dish's scale.
// Pure arithmetic: a site, a date and the listed entries in, values out. Writing them is
// listing/pointing_aids_listing.h's job.
#pragma once

#include <memory>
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
  float elevation = 0.0f;  // the listed elevation, degrees
};

/// What the user said of the dish, for the aids that depend on it.
struct DishOptions {
  std::optional<double> diameter;     // metres (--dish)
  std::optional<double> frequency;    // GHz (--band or --frequency); with diameter
  std::optional<double> offsetAngle;  // degrees (--offset-angle)
};

/// The beam's half-power width, degrees, of a dish `diameter` metres across at `frequency`
/// GHz: 70 wavelengths over the diameter.
double halfPowerBeamWidth(double diameter, double frequency);

/// The frequencies the bands stand for, GHz: the middle of the usual downlink bands.
inline constexpr double kCBandGigahertz = 4.0;
inline constexpr double kKuBandGigahertz = 12.0;
inline constexpr double kKaBandGigahertz = 20.0;

/// The magnetic declination of the site on the date, and whether a compass may be used.
struct CompassDeclination {
  CompassVerdict verdict = CompassVerdict::Usable;
  double declination = 0.0;  // degrees, east positive; meaningful when verdict is Usable
  bool caution = false;      // usable, but the horizontal field is weak: trust it less
};

/// The moment of an outage pass when the sun comes closest to the satellite's direction.
struct OutagePeak {
  double utcSeconds = 0.0;
  double closestDegrees = 0.0;  // angle between the sun's centre and the satellite
};

/// One day of an outage pass: from `start` to `end` (seconds since 1970, UTC) some of the
/// sun's disc is within the dish's half-power beam; `peak` is the day's closest approach.
struct OutageWindowDay {
  double start = 0.0;
  double end = 0.0;
  OutagePeak peak;
};

/// The aids for one listed satellite: a plain record, also the fields of the CSV and JSON
/// forms.
struct SatelliteAids {
  Text label;
  float longitude = 0.0f;                      // degrees west
  float azimuth = 0.0f;                        // the listed true azimuth
  std::optional<double> compassBearing;        // none when the compass may not be used
  double skew = 0.0;                           // degrees, positive clockwise seen from behind
  std::vector<double> shadowTimes;             // seconds since 1970, UTC, in order
  OutagePeak springOutage;                     // of the site's own seasons: the September pass
  OutagePeak autumnOutage;                     // is spring south of the equator
  std::vector<OutageWindowDay> springWindows;  // with a dish: the days of the spring pass
  std::vector<OutageWindowDay> autumnWindows;  // and of the autumn pass, in order
  double motorAngle = 0.0;                     // degrees from the south position, east positive
  std::optional<double> dishScaleElevation;    // with an offset angle: the mount's scale
};

/// The settings of a polar mount at the site.
struct PolarMount {
  double axisElevation = 0.0;         // the polar axis above the horizon, degrees
  bool southern = false;              // the axis points to the south pole: a southern site
  std::optional<double> declination;  // the declination the listing states, degrees
};

struct PointingAids {
  CalendarDate date;
  CompassDeclination compass;
  double dayStart = 0.0;  // the site's local mean solar day of `date`, seconds since 1970
  PolarMount mount;
  DishOptions dish;
  double beamWidth = 0.0;                 // with a dish: its half-power width, degrees
  std::vector<SatelliteAids> satellites;  // in listing order
};

/// The site's declination on `date`. `latitude` degrees north, `longitude` degrees west.
CompassDeclination compassDeclination(const CalendarDate& date, double latitude, double longitude);

/// `trueAzimuth` less the declination, brought into 0 (inclusive) to 360; none when the
/// compass may not be used.
std::optional<double> compassBearing(double trueAzimuth, const CompassDeclination& compass);

/// The LNB skew for linear polarisation, degrees from -90 to 90: the angle, across the line
/// of sight from the site to the satellite's true position, from the site's vertical (the
/// normal of the WGS 84 ellipsoid) to the satellite's reference direction (parallel to the
/// earth's axis). Longitudes west. Positive means turn the LNB clockwise as seen from behind
/// the dish, looking towards the satellite: a satellite west of a northern site, east of a
/// southern one. Zero on the site's own meridian; 90 on the equator off the meridian.
double lnbSkew(double latitude, double siteLongitude, double satelliteLongitude);

/// The angle a polar mount's motor turns from its south position (the site's meridian) to
/// the satellite at `satelliteLongitude` degrees west, degrees, east positive: the satellite's
/// hour angle seen from the site on the WGS 84 ellipsoid, about the axis parallel to the
/// earth's. For a site south of the equator the reference is its north position.
double motorAngle(double latitude, double siteLongitude, double satelliteLongitude);

/// The start of the site's local mean solar day of `date` (the 24 hours centred on the mean
/// noon at `longitude` degrees west), seconds since 1970.
double localMeanDayStart(const CalendarDate& date, double longitude);

/// The stretches of time whose sun's places the aids of any site on `date` read.
std::vector<SunNodes::Stretch> sunStretchesFor(const CalendarDate& date);

/// The sun's places of those stretches, computed once for each date and shared between
/// threads.
std::shared_ptr<const SunNodes> sunNodesFor(const CalendarDate& date);

/// The earth-fixed unit vector from `site` to the geostationary satellite at `longitude`
/// degrees west, on the WGS 84 ellipsoid.
Vector3 satelliteEarthFixedDirection(const SiteFrame& site, double longitude);

/// The instants of the 24 hours from `dayStart` (the site's local mean solar day) when the sun's
/// centre, above the horizon, stands at `azimuth` degrees. In order; none, one or more. (For a
/// geostationary satellite there is at most one: the sun's azimuth turns back only on the polar
/// side of east and west, where such a satellite never stands.)
std::vector<double> shadowTimes(SunTrack& sun, double dayStart, double azimuth);

/// Sampling step through a day of the part of the sun's direction across the vertical plane
/// of an azimuth. Over a day it runs as a sinusoid about a constant: it has at most two
/// roots, and two close together lie on one side of the site, so half an hour finds the one
/// on the satellite's side. (Two roots closer than this would be missed.)
inline constexpr double kShadowStepSeconds = 1800.0;

/// The two outage passes of a year, each around an equinox: the March pass (February to
/// April) is spring north of the equator and autumn south of it, the September pass (August
/// to October) the other way round.
enum class OutagePass { March, September };

/// The peak of the first `pass` whose peak is not before `from`.
OutagePeak nextOutagePeak(SunTrack& sun, const Vector3& satellite, OutagePass pass, double from);

/// The days around `peak` when the sun's disc comes within `beamWidth` / 2 of the satellite:
/// for each, when it enters, when it leaves and the day's closest approach. The sun's radius
/// is its apparent one at the time.
std::vector<OutageWindowDay> outageWindows(SunTrack& sun, const Vector3& satellite,
                                           const OutagePeak& peak, double beamWidth);

/// Everything above for the site and the listed satellites on `date`. `latitude` is the
/// latitude the listing ran with, `longitude` degrees west; `listedDeclination` the
/// declination the listing states for a polar mount.
PointingAids computePointingAids(const CalendarDate& date, double latitude, double longitude,
                                 std::span<const AidedSatellite> satellites,
                                 const DishOptions& dish = {},
                                 std::optional<double> listedDeclination = std::nullopt);

}  // namespace kivron
