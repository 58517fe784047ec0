/*
 * Turns computed pointing aids into two forms: text lines of fixed columns for an output channel,
 * and named field texts for data output. A text row grows from left to right in one string, so its
 * fields must be placed in ascending column order. Times arrive as UTC seconds since 1970; the
 * text form rounds them to the minute and the data fields to the second, and local times follow
 * the process's time zone. One function words the declination for both the heading and the site
 * fields.
 */
#include "listing/pointing_aids_listing.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "listing/number_rendering.h"

namespace kivron {
namespace {

// The columns of a row (1 is the first): each field's first column. A label longer than
// the catalogue's longest, 15 characters, is cut there: the listing shows it whole.
constexpr std::size_t kLabelWidth = 15;
constexpr int kCompassColumn = 17;  // "###.#", to 21, under "COMPASS" (15 to 21)
constexpr int kSkewColumn = 24;     // whole degrees with their sign, to 26, under "SKEW"
constexpr int kSunColumn = 28;      // "HH:MM/HH:MM" and the local day's mark, to 39
constexpr int kSpringColumn = 41;   // "YY-MM-DD HH:MM A.AA", to 59
constexpr int kAutumnColumn = 61;   // the same, to 79

constexpr const char* kNoValue = "-";

// `text` placed at `column` of `line`, blanks filling the gap.
void place(std::string& line, int column, std::string_view text) {
  // Columns count from 1 and string positions from 0, so `column` must be at least 1. A line that
  // already reaches past the column is not cut; the text then follows it directly, with no blank
  // between.
  const auto start = static_cast<std::size_t>(column - 1);
  if (line.size() < start) line.append(start - line.size(), ' ');
  line.append(text);
}

// Seconds since 1970 rounded to the nearest whole minute.
std::time_t toMinute(double utcSeconds) {
  // Floor after adding a half sends exact half minutes up, before 1970 too. 23:59:40 becomes 00:00
  // of the next day, so the date must be taken from the result and not from the input.
  return static_cast<std::time_t>(std::floor(utcSeconds / 60.0 + 0.5)) * 60;
}

// Room for the longest field text: a local ISO time with its offset is 25 characters.
constexpr std::size_t kFieldTextSize = 64;

// The values pass through C varargs, so each must have the type its conversion names, such as long
// for %ld. Text beyond 63 characters is cut.
std::string format(const char* pattern, auto... values) {
  char buffer[kFieldTextSize];
  std::snprintf(buffer, sizeof buffer, pattern, values...);
  return buffer;
}

std::string isoDate(const CalendarDate& date) {
  return format("%04d-%02d-%02d", date.year, date.month, date.day);
}

std::tm utcParts(std::time_t when) {
  std::tm parts{};
  gmtime_r(&when, &parts);
  return parts;
}

std::tm localParts(std::time_t when) {
  std::tm parts{};
  localtime_r(&when, &parts);
  return parts;
}

// "18:03/12:03", with "+" or "-" when the local time falls on the next or the previous day.
std::string sunTime(double utcSeconds) {
  const std::time_t minute = toMinute(utcSeconds);
  const std::tm utc = utcParts(minute);
  const std::tm local = localParts(minute);
  // A day of the year is at most 365, below the factor 400, so the order holds across New Year: 31
  // December 2026 gives 126 * 400 + 364 = 50764, and 1 January 2027 gives 50800. Only the order
  // has meaning, not the difference.
  const int utcDay = (utc.tm_year * 400 + utc.tm_yday);
  const int localDay = (local.tm_year * 400 + local.tm_yday);
  const char* mark = localDay > utcDay ? "+" : localDay < utcDay ? "-" : "";
  return format("%02d:%02d/%02d:%02d%s", utc.tm_hour, utc.tm_min, local.tm_hour, local.tm_min,
                mark);
}

// "27-03-04 18:04 0.02"
std::string outage(const OutagePeak& peak) {
  const std::tm utc = utcParts(toMinute(peak.utcSeconds));
  // tm_year counts from 1900 and tm_mon from 0, so March 2027 arrives as 127 and 2. Below 10
  // degrees the text has 19 characters, the width of its column.
  return format("%02d-%02d-%02d %02d:%02d %4.2f", utc.tm_year % 100, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, peak.closestDegrees);
}

// The compass bearing to a tenth, 0.0 rather than 360.0.
std::string compassText(const std::optional<double>& bearing) {
  if (!bearing) return "    -";
  std::string text(renderMasked(kAzimuthField, static_cast<float>(*bearing)).view());
  // The test is on the rounded text, since a bearing such as 359.97 reaches 360.0 only by
  // rounding.
  return text == "360.0" ? "  0.0" : text;
}

std::string skewText(double skew) {
  const long whole = std::lround(skew);
  // Zero is handled apart because %+3ld would give it a sign; -0.4 also rounds to 0 and shows
  // none.
  return whole == 0 ? "  0" : format("%+3ld", whole);
}

std::string isoUtc(double utcSeconds) {
  const auto when = static_cast<std::time_t>(std::floor(utcSeconds + 0.5));
  const std::tm utc = utcParts(when);
  return format("%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec);
}

std::string isoLocal(double utcSeconds) {
  const auto when = static_cast<std::time_t>(std::floor(utcSeconds + 0.5));
  const std::tm local = localParts(when);
  // tm_gmtoff is in seconds east of UTC at this very instant, summer time included: -21600 gives
  // -360 minutes, printed "-06:00". The sign is written apart from the absolute value so that an
  // offset of -30 minutes keeps its minus although its hours are 0.
  const long offset = local.tm_gmtoff / 60;
  return format("%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
}

std::string joined(const std::vector<double>& times, std::string (*render)(double)) {
  std::string text;
  for (double when : times) {
    if (!text.empty()) text += ' ';
    text += render(when);
  }
  return text;
}

// The local zone's abbreviation at noon UTC of the date, cut to kZoneNameLength so that the
// sun line keeps within its 79 columns whatever TZ holds.
constexpr std::size_t kZoneNameLength = 10;
std::string zoneName(const CalendarDate& date) {
  const std::tm local =
      localParts(static_cast<std::time_t>(utcSecondsOf(date) + kSecondsPerDay / 2));
  const std::string name = local.tm_zone != nullptr ? local.tm_zone : "LOCAL";
  // The sun line has 64 characters before the name and one after it, so 10 letters bring it to 75.
  return name.substr(0, kZoneNameLength);
}

}  // namespace

std::string declinationInWords(const PointingAids& aids) {
  switch (aids.compass.verdict) {
    case CompassVerdict::OutsideModelYears:
      return "NONE: " + isoDate(aids.date) + " IS OUTSIDE THE MODEL'S YEARS 2025 TO 2030";
    case CompassVerdict::FieldTooWeak:
      return "NONE: FIELD TOO WEAK FOR A COMPASS HERE (UNDER 2,000 NT)";
    case CompassVerdict::Usable:
      break;
  }
  const double d = aids.compass.declination;
  std::string value(renderMasked(kAngleField, static_cast<float>(std::abs(d))).view());
  // The direction depends on the rendered text, so 0.04, which prints as " 0.0", gets neither EAST
  // nor WEST. The sign was dropped before rendering and returns as the word.
  const bool none = value == " 0.0";
  return value + " DEGREES" + (none ? "" : d > 0 ? " EAST" : " WEST");
}

std::vector<std::string> pointingAidsHeading(const PointingAids& aids) {
  std::vector<std::string> lines;
  lines.push_back("POINTING AIDS FOR " + isoDate(aids.date) + " (UTC)");
  lines.push_back("MAGNETIC DECLINATION " + declinationInWords(aids));
  if (aids.compass.verdict == CompassVerdict::Usable) {
    lines.push_back("COMPASS: TRUE AZIMUTH LESS THE DECLINATION; KEEP THE COMPASS AWAY FROM STEEL");
  } else {
    lines.push_back("COMPASS: NO BEARINGS; USE THE TRUE AZIMUTH OR THE SUN");
  }
  lines.push_back("SKEW: DEGREES TO TURN THE LNB, + CLOCKWISE, SEEN FROM BEHIND THE DISH");
  lines.push_back("SUN: WHEN IT STANDS AT THE SATELLITE'S AZIMUTH, UTC/LOCAL TIME (" +
                  zoneName(aids.date) + ")");
  lines.push_back("     A VERTICAL ROD'S SHADOW THEN POINTS STRAIGHT AWAY FROM THE SATELLITE");
  lines.push_back("     + OR - AFTER A LOCAL TIME: THE NEXT OR THE PREVIOUS DAY");
  lines.push_back("OUTAGE: PEAKS OF THE NEXT SPRING AND AUTUMN SUN OUTAGES, YY-MM-DD HH:MM UTC,");
  lines.push_back("        AND HOW CLOSE THE SUN COMES TO THE SATELLITE, DEGREES");
  return lines;
}

std::vector<std::string> pointingAidsRows(const SatelliteAids& satellite) {
  std::string row = satellite.label.substr(0, kLabelWidth);
  place(row, kCompassColumn, compassText(satellite.compassBearing));
  place(row, kSkewColumn, skewText(satellite.skew));
  // Both branches become one temporary std::string, which lives until place has copied its text.
  place(row, kSunColumn,
        satellite.shadowTimes.empty() ? kNoValue : sunTime(satellite.shadowTimes[0]));
  place(row, kSpringColumn, outage(satellite.springOutage));
  place(row, kAutumnColumn, outage(satellite.autumnOutage));
  std::vector<std::string> rows{row};
  for (std::size_t i = 1; i < satellite.shadowTimes.size(); ++i) {
    std::string more;
    place(more, kSunColumn, sunTime(satellite.shadowTimes[i]));
    rows.push_back(more);
  }
  return rows;
}

void writePointingAids(OutputChannel& channel, const PointingAids& aids) {
  auto writeLine = [&channel](std::string_view line) {
    channel.writeText(line);
    channel.endLine();
  };
  writeLine("");
  for (const std::string& line : pointingAidsHeading(aids)) writeLine(line);
  writeLine("");
  std::string columns = "SATELLITE";
  // These two headings are wider than their values and start further left, at 15 and 23, so that
  // they end where the values end, at 21 and 26.
  place(columns, kCompassColumn - 2, "COMPASS");
  place(columns, kSkewColumn - 1, "SKEW");
  place(columns, kSunColumn, "SUN TIMES");
  place(columns, kSpringColumn, "SPRING OUTAGE");
  place(columns, kAutumnColumn, "AUTUMN OUTAGE");
  writeLine(columns);
  for (const SatelliteAids& satellite : aids.satellites) {
    for (const std::string& row : pointingAidsRows(satellite)) writeLine(row);
  }
}

std::string aidsDateText(const CalendarDate& date) {
  return isoDate(date);
}

// satelliteAidsFields picks these names by index, so the order here and the entries there must
// change together. The views point at string literals and stay valid after the vector is gone.
std::vector<std::string_view> aidsFieldNames() {
  return {"compass_bearing",   "skew",
          "shadow_times_utc",  "shadow_times_local",
          "spring_outage_utc", "spring_outage_closest",
          "autumn_outage_utc", "autumn_outage_closest"};
}

std::vector<AidsField> satelliteAidsFields(const SatelliteAids& satellite) {
  const std::vector<std::string_view> names = aidsFieldNames();
  return {
      {names[0], satellite.compassBearing ? format("%.1f", *satellite.compassBearing) : "", true},
      {names[1], format("%.1f", satellite.skew), true},
      {names[2], joined(satellite.shadowTimes, isoUtc), false, true},
      {names[3], joined(satellite.shadowTimes, isoLocal), false, true},
      {names[4], isoUtc(satellite.springOutage.utcSeconds), false},
      {names[5], format("%.2f", satellite.springOutage.closestDegrees), true},
      {names[6], isoUtc(satellite.autumnOutage.utcSeconds), false},
      {names[7], format("%.2f", satellite.autumnOutage.closestDegrees), true},
  };
}

std::vector<std::string_view> siteAidsFieldNames() {
  return {"date", "magnetic_declination", "compass_note"};
}

// Without a usable compass the number is empty and the note gives the reason. Otherwise the number
// keeps its sign, negative for west, and a second decimal.
std::vector<AidsField> siteAidsFields(const PointingAids& aids) {
  const std::vector<std::string_view> names = siteAidsFieldNames();
  const bool usable = aids.compass.verdict == CompassVerdict::Usable;
  std::string note = declinationInWords(aids);
  // " 1.7 DEGREES EAST" loses its leading blank; the "NONE: ..." texts start with a letter and
  // stay whole.
  note.erase(0, note.find_first_not_of(' '));  // the heading's column for a single digit
  return {
      {names[0], isoDate(aids.date), false},
      {names[1], usable ? format("%.2f", aids.compass.declination) : "", true},
      {names[2], note, false},
  };
}

}  // namespace kivron
