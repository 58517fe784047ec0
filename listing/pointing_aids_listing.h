// The pointing aids as the user reads them: the text form after the alignment listing (a
// heading with the date and the magnetic declination, then one row per listed satellite,
// within 80 columns), and the field texts of each satellite for the CSV and JSON forms. The
// values come from geometry/pointing_aids.h; local times follow the system's time zone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "floor/output_channel.h"
#include "geometry/pointing_aids.h"

namespace kivron {

/// The text form: an empty line, the heading lines, the column headings and one row per
/// satellite, each line at most 79 characters so that the printer's 80-character wrap never
/// adds a line.
void writePointingAids(OutputChannel& channel, const PointingAids& aids);

/// The heading lines of the text form, without their line ends.
std::vector<std::string> pointingAidsHeading(const PointingAids& aids);

/// One satellite's row (and, should the sun stand at its azimuth more than once, the
/// continuation rows with the further times), without line ends. A time's "+" or "-" marks
/// a day after or before `date`, judged on the time as rounded to the minute.
std::vector<std::string> pointingAidsRows(const SatelliteAids& satellite, const CalendarDate& date);

/// The polar mount's settings and each satellite's motor angle (and, with an offset angle,
/// the elevation on the dish's scale): heading lines, an empty line, the column headings and
/// one row per satellite, without line ends.
std::vector<std::string> mountLines(const PointingAids& aids);

/// The heading lines of the mount's table, without line ends: the polar axis's elevation and
/// the declination, where the motor's angles start from and, with an offset angle, what the
/// dish's scale is.
std::vector<std::string> mountHeading(const PointingAids& aids);

/// A motor angle as the mount's table shows it: "52.3E", "12.0W", "0.0".
std::string motorAngleText(double angle);

/// An elevation on the dish's scale as the mount's table shows it: "28.8", "-3.1".
std::string dishScaleText(double elevation);

/// With a dish, each satellite's outage windows, a line per day of each pass; none without.
std::vector<std::string> outageWindowLines(const PointingAids& aids);

/// The declination in words, for a heading or a chart: "2.9 DEGREES EAST", "140.2 DEGREES
/// EAST" near a magnetic pole, with a word of caution where the field is weak, or why there
/// is none.
std::string declinationInWords(const PointingAids& aids);

/// The compass bearing as every form shows it, rounded to a tenth: one that rounds to 360.0
/// is 0.0.
float shownBearing(double bearing);

/// The date as the aids name it, "2026-12-24".
std::string aidsDateText(const CalendarDate& date);

/// One named field of the CSV and JSON forms. `text` is empty where there is no value (no
/// compass bearing, no shadow time); a list holds its items separated by one blank.
struct AidsField {
  std::string_view name;
  std::string text;
  bool number;        // a number (or empty): unquoted in JSON, null when empty
  bool list = false;  // a list of items (maybe none): an array in JSON
};

/// The names of the per-satellite fields, in order; the same for every satellite. They are
/// written as the data forms' other names are, lower case with underscores.
std::vector<std::string_view> aidsFieldNames();

/// The per-satellite fields: compass_bearing, skew, shadow_times_utc, shadow_times_local,
/// spring_outage_utc, spring_outage_closest, autumn_outage_utc, autumn_outage_closest,
/// spring_outage_windows and autumn_outage_windows (with a dish), motor_angle (east
/// positive) and dish_scale_elevation (with an offset angle). Times are ISO 8601
/// ("2026-12-24T18:03:12Z", local with its offset "2026-12-24T12:03:12-06:00"), a window an
/// ISO 8601 interval of two of them, "START/END".
std::vector<AidsField> satelliteAidsFields(const SatelliteAids& satellite);

/// The names of the site-wide fields, in order.
std::vector<std::string_view> siteAidsFieldNames();

/// The site-wide fields: date, magnetic_declination (empty without a usable compass),
/// compass_note (the words of declinationInWords), polar_axis_elevation, mount_declination
/// and beam_width (with a dish).
std::vector<AidsField> siteAidsFields(const PointingAids& aids);

}  // namespace kivron
