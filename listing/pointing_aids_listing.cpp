#include "listing/pointing_aids_listing.h"

#include <charconv>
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
constexpr int kSkewColumn = 23;     // whole degrees with their sign, to 25, under "SKEW"
constexpr int kSunColumn = 27;      // "HH:MM/HH:MM", each with its day's mark, to 39
constexpr int kSpringColumn = 41;   // "YY-MM-DD HH:MM A.AA", to 59
constexpr int kAutumnColumn = 61;   // the same, to 79

// The mount's table: the motor angle "###.#E" and the dish's scale "-##.#".
constexpr int kMotorColumn = 17;
constexpr int kScaleColumn = 25;

// The outage windows' table: the pass, the day, start, peak and end, the closest approach.
constexpr int kPassColumn = 17;    // "SPRING" or "AUTUMN", to 22
constexpr int kWindowColumn = 24;  // "YY-MM-DD HH:MM HH:MM HH:MM A.AA", to 54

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
double toMinute(double utcSeconds) {
  return std::floor(utcSeconds / 60.0 + 0.5) * 60;
}

// The parts of a UTC instant, by arithmetic: the data forms write many.
struct UtcParts {
  CalendarDate date;
  int hour, minute, second;
};
UtcParts utcPartsOf(double wholeSeconds) {
  const double dayStart = std::floor(wholeSeconds / kSecondsPerDay) * kSecondsPerDay;
  const auto seconds = static_cast<int>(wholeSeconds - dayStart);
  return {calendarDateOf(dayStart), seconds / 3600, seconds / 60 % 60, seconds % 60};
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

std::tm localParts(std::time_t when) {
  std::tm parts{};
  localtime_r(&when, &parts);
  return parts;
}

// "+" or "-" for a day after or before `date`, nothing on it.
const char* dayMark(const CalendarDate& day, const CalendarDate& date) {
  const double difference = utcSecondsOf(day) - utcSecondsOf(date);
  return difference > 0 ? "+" : difference < 0 ? "-" : "";
}

// "18:03/12:03": the time rounded to the minute, in UTC and local time, each with "+" or "-"
// when the rounded time falls on the day after or before `date`.
std::string sunTime(double utcSeconds, const CalendarDate& date) {
  const double minute = toMinute(utcSeconds);
  const UtcParts utc = utcPartsOf(minute);
  const std::tm local = localParts(static_cast<std::time_t>(minute));
  const CalendarDate localDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  return format("%02d:%02d%s/%02d:%02d%s", utc.hour, utc.minute, dayMark(utc.date, date),
                local.tm_hour, local.tm_min, dayMark(localDate, date));
}

// "27-03-04 18:04"
std::string dayAndMinute(double utcSeconds) {
  const UtcParts utc = utcPartsOf(toMinute(utcSeconds));
  return format("%02d-%02d-%02d %02d:%02d", utc.date.year % 100, utc.date.month, utc.date.day,
                utc.hour, utc.minute);
}

// "18:04"
std::string minuteOfDay(double utcSeconds) {
  const UtcParts utc = utcPartsOf(toMinute(utcSeconds));
  return format("%02d:%02d", utc.hour, utc.minute);
}

// "27-03-04 18:04 0.02"
std::string outage(const OutagePeak& peak) {
  return dayAndMinute(peak.utcSeconds) + format(" %4.2f", peak.closestDegrees);
}

// The compass bearing as every form shows it, to a tenth: 0.0 rather than 360.0.
std::string compassText(const std::optional<double>& bearing) {
  if (!bearing) return "    -";
  return std::string(renderMasked(kAzimuthField, shownBearing(*bearing)).view());
}

// `value` with `digits` decimals, as printf's "%.*f" writes it (the data forms write many).
std::string fixed(double value, int digits) {
  // Away from a tie the figure rounds as printf rounds it, in whole numbers; at a tie (or a
  // figure too large) the exact decimal form decides, as printf's does.
  const double scale = digits == 1 ? 10.0 : 100.0;
  const double scaled = std::abs(value) * scale;
  constexpr double kLargest = 1e12;
  constexpr double kNearTie = 1e-6;
  if ((digits == 1 || digits == 2) && scaled < kLargest &&
      std::abs(scaled - std::floor(scaled) - 0.5) > kNearTie) {
    auto whole = static_cast<long long>(std::floor(scaled + 0.5));
    char text[24];
    char* at = text + sizeof text;
    for (int i = 0; i < digits; ++i) {
      *--at = static_cast<char>('0' + whole % 10);
      whole /= 10;
    }
    *--at = '.';
    do {
      *--at = static_cast<char>('0' + whole % 10);
      whole /= 10;
    } while (whole > 0);
    if (std::signbit(value)) *--at = '-';
    return std::string(at, text + sizeof text);
  }
  char text[32];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
  return error == std::errc() ? std::string(text, end) : format("%.*f", digits, value);
}

// A signed figure to a tenth, never "-0.0".
std::string tenths(double value) {
  std::string text = fixed(value, 1);
  return text == "-0.0" ? "0.0" : text;
}

std::string skewText(double skew) {
  const long whole = std::lround(skew);
  // Zero is handled apart because %+3ld would give it a sign; -0.4 also rounds to 0 and shows
  // none.
  return whole == 0 ? "  0" : format("%+3ld", whole);
}

// "52.3E", "12.0W", "0.0": the motor's turn from its reference position.
std::string motorText(double angle) {
  std::string text = tenths(std::abs(angle));
  if (text != "0.0") text += angle > 0 ? "E" : "W";
  return text;
}

// `value`, 0 to 9999, as `width` digits from `at`; gives the end.
char* putDigits(char* at, int value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return at + width;
}

// "2026-12-24T18:03:12".
std::string isoText(const CalendarDate& date, int hour, int minute, int second) {
  char text[19];
  char* at = putDigits(text, date.year, 4);
  *at++ = '-';
  at = putDigits(at, date.month, 2);
  *at++ = '-';
  at = putDigits(at, date.day, 2);
  *at++ = 'T';
  at = putDigits(at, hour, 2);
  *at++ = ':';
  at = putDigits(at, minute, 2);
  *at++ = ':';
  putDigits(at, second, 2);
  return std::string(text, sizeof text);
}

std::string isoUtc(double utcSeconds) {
  const UtcParts utc = utcPartsOf(std::floor(utcSeconds + 0.5));
  return isoText(utc.date, utc.hour, utc.minute, utc.second) + 'Z';
}

std::string isoLocal(double utcSeconds) {
  const auto when = static_cast<std::time_t>(std::floor(utcSeconds + 0.5));
  const std::tm local = localParts(when);
  const auto offset = static_cast<int>(std::labs(local.tm_gmtoff / 60));
  std::string text = isoText({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}, local.tm_hour,
                             local.tm_min, local.tm_sec);
  char zone[6] = {local.tm_gmtoff < 0 ? '-' : '+'};
  putDigits(zone + 1, offset / 60, 2);
  zone[3] = ':';
  putDigits(zone + 4, offset % 60, 2);
  return text.append(zone, sizeof zone);
}

// An outage window as an ISO 8601 interval, "2027-03-02T18:20:11Z/2027-03-02T18:28:40Z".
std::string isoInterval(const OutageWindowDay& window) {
  return isoUtc(window.start) + '/' + isoUtc(window.end);
}

template <typename Item, typename Render>
std::string joined(const std::vector<Item>& items, Render render) {
  std::string text;
  for (const Item& item : items) {
    if (!text.empty()) text += ' ';
    text += render(item);
  }
  return text;
}

// Which pole the polar axis points to, and where the motor's angles start from.
bool southern(const PointingAids& aids) {
  return aids.mount.southern;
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

float shownBearing(double bearing) {
  const float value = static_cast<float>(bearing);
  return renderMasked(kAzimuthField, value).view() == "360.0" ? 0.0f : value;
}

std::string declinationInWords(const PointingAids& aids) {
  switch (aids.compass.verdict) {
    case CompassVerdict::OutsideModelYears:
      return "NONE: " + isoDate(aids.date) + " IS OUTSIDE THE MODEL'S YEARS 2025 TO 2030";
    case CompassVerdict::FieldTooWeak:
      return "NONE: FIELD TOO WEAK FOR A COMPASS HERE (UNDER 2,000 NT)";
    case CompassVerdict::Usable:
      break;
  }
  // Up to 99.9 in the listing's angle field, with a blank for a single digit; wider near the
  // magnetic poles, where the declination can reach 180.
  const auto d = static_cast<float>(aids.compass.declination);
  const float size = std::abs(d);
  const bool wide = renderMasked(kAngleField, size).view().find('%') != std::string_view::npos;
  std::string value(renderMasked(wide ? kAzimuthField : kAngleField, size).view());
  const bool none = value == " 0.0";
  std::string words = value + " DEGREES" + (none ? "" : d > 0 ? " EAST" : " WEST");
  if (aids.compass.caution) words += "; WEAK FIELD, USE WITH CAUTION";
  return words;
}

std::vector<std::string> pointingAidsHeading(const PointingAids& aids) {
  std::vector<std::string> lines;
  lines.push_back("POINTING AIDS FOR " + isoDate(aids.date) + " (UTC)");
  lines.push_back("MAGNETIC DECLINATION " + declinationInWords(aids));
  if (aids.compass.verdict == CompassVerdict::Usable) {
    lines.push_back("COMPASS: TRUE AZIMUTH LESS THE DECLINATION; KEEP THE COMPASS AWAY FROM STEEL");
    if (aids.compass.caution) {
      lines.push_back("         THE FIELD IS UNDER 6,000 NT HERE: CHECK THE BEARINGS BY THE SUN");
    }
  } else {
    lines.push_back("COMPASS: NO BEARINGS; USE THE TRUE AZIMUTH OR THE SUN");
  }
  lines.push_back("SKEW: DEGREES TO TURN THE LNB, + CLOCKWISE, SEEN FROM BEHIND THE DISH");
  lines.push_back("SUN: WHEN IT STANDS AT THE SATELLITE'S AZIMUTH, UTC/LOCAL TIME (" +
                  zoneName(aids.date) + ")");
  lines.push_back("     IN THE SITE'S MEAN SOLAR DAY, THE 24 HOURS ABOUT ITS MEAN NOON (" +
                  minuteOfDay(aids.dayStart + kSecondsPerDay / 2) + " UTC)");
  lines.push_back("     A VERTICAL ROD'S SHADOW THEN POINTS STRAIGHT AWAY FROM THE SATELLITE");
  lines.push_back("     + OR - AFTER A TIME: THE DAY AFTER OR BEFORE " + isoDate(aids.date));
  lines.push_back("OUTAGE: PEAKS OF THE NEXT SPRING AND AUTUMN SUN OUTAGES, YY-MM-DD HH:MM UTC,");
  lines.push_back("        AND HOW CLOSE THE SUN COMES TO THE SATELLITE, DEGREES");
  return lines;
}

std::vector<std::string> pointingAidsRows(const SatelliteAids& satellite,
                                          const CalendarDate& date) {
  std::string row = satellite.label.substr(0, kLabelWidth);
  place(row, kCompassColumn, compassText(satellite.compassBearing));
  place(row, kSkewColumn, skewText(satellite.skew));
  place(row, kSunColumn,
        satellite.shadowTimes.empty() ? kNoValue : sunTime(satellite.shadowTimes[0], date));
  place(row, kSpringColumn, outage(satellite.springOutage));
  place(row, kAutumnColumn, outage(satellite.autumnOutage));
  std::vector<std::string> rows{row};
  for (std::size_t i = 1; i < satellite.shadowTimes.size(); ++i) {
    std::string more;
    place(more, kSunColumn, sunTime(satellite.shadowTimes[i], date));
    rows.push_back(more);
  }
  return rows;
}

std::vector<std::string> mountHeading(const PointingAids& aids) {
  std::vector<std::string> lines;
  const bool south = southern(aids);
  std::string axis = "MOUNT: POLAR AXIS " + tenths(aids.mount.axisElevation) +
                     " DEGREES ABOVE THE " + (south ? "SOUTH" : "NORTH") + " HORIZON";
  if (aids.mount.declination) {
    axis += ", DECLINATION " + tenths(*aids.mount.declination);
  }
  lines.push_back(axis);
  lines.push_back(std::string("MOTOR: DEGREES EAST OR WEST FROM THE ") +
                  (south ? "NORTH" : "SOUTH") + " POSITION");
  if (aids.dish.offsetAngle) {
    lines.push_back("DISH SCALE: ELEVATION TO SET ON THE MOUNT OF A DISH WITH A " +
                    tenths(*aids.dish.offsetAngle) + " DEGREE OFFSET");
  }
  return lines;
}

std::string motorAngleText(double angle) {
  return motorText(angle);
}

std::string dishScaleText(double elevation) {
  return tenths(elevation);
}

std::vector<std::string> mountLines(const PointingAids& aids) {
  std::vector<std::string> lines = mountHeading(aids);
  lines.emplace_back();
  std::string columns = "SATELLITE";
  place(columns, kMotorColumn, "MOTOR");
  if (aids.dish.offsetAngle) place(columns, kScaleColumn, "DISH SCALE");
  lines.push_back(columns);
  for (const SatelliteAids& satellite : aids.satellites) {
    std::string row = satellite.label.substr(0, kLabelWidth);
    const std::string motor = motorText(satellite.motorAngle);
    place(row, kMotorColumn + 6 - static_cast<int>(motor.size()), motor);
    if (satellite.dishScaleElevation) {
      const std::string scale = tenths(*satellite.dishScaleElevation);
      place(row, kScaleColumn + 5 - static_cast<int>(scale.size()), scale);
    }
    lines.push_back(row);
  }
  return lines;
}

std::vector<std::string> outageWindowLines(const PointingAids& aids) {
  std::vector<std::string> lines;
  if (aids.beamWidth <= 0) return lines;
  lines.push_back("SUN OUTAGE WINDOWS: A " + format("%.2f", *aids.dish.diameter) + " M DISH AT " +
                  format("%.1f", *aids.dish.frequency) + " GHZ, HALF-POWER BEAM " +
                  format("%.2f", aids.beamWidth) + " DEGREES");
  lines.push_back("WHEN ANY OF THE SUN'S DISC IS IN THE BEAM, UTC; THE DAY'S PEAK AND HOW CLOSE");
  lines.emplace_back();
  std::string columns = "SATELLITE";
  place(columns, kPassColumn, "PASS");
  place(columns, kWindowColumn, "DAY      START PEAK  END   CLOSEST");
  lines.push_back(columns);
  for (const SatelliteAids& satellite : aids.satellites) {
    bool first = true;
    for (const auto& [name, days] : {std::pair{"SPRING", &satellite.springWindows},
                                     std::pair{"AUTUMN", &satellite.autumnWindows}}) {
      std::string row = first ? satellite.label.substr(0, kLabelWidth) : std::string();
      first = false;
      place(row, kPassColumn, name);
      if (days->empty()) {
        place(row, kWindowColumn, "- (THE SUN STAYS OUTSIDE THE BEAM)");
        lines.push_back(row);
        continue;
      }
      for (std::size_t i = 0; i < days->size(); ++i) {
        const OutageWindowDay& day = (*days)[i];
        if (i > 0) row.clear();
        place(row, kWindowColumn,
              dayAndMinute(day.start) + " " + minuteOfDay(day.peak.utcSeconds) + " " +
                  minuteOfDay(day.end) + format(" %4.2f", day.peak.closestDegrees));
        lines.push_back(row);
      }
    }
  }
  return lines;
}

void writePointingAids(OutputChannel& channel, const PointingAids& aids) {
  auto writeLine = [&channel](std::string_view line) {
    channel.writeText(line);
    channel.endLine();
  };
  writeLine("");
  for (const std::string& line : pointingAidsHeading(aids)) writeLine(line);
  writeLine("");
  // The headings of the times and outages start over their values; SKEW ends over its
  // figures, and COMPASS, one column short of its figures' end, keeps a blank before it.
  std::string columns = "SATELLITE";
  place(columns, kCompassColumn - 3, "COMPASS");
  place(columns, kSkewColumn - 1, "SKEW");
  place(columns, kSunColumn, "SUN TIMES");
  place(columns, kSpringColumn, "SPRING OUTAGE");
  place(columns, kAutumnColumn, "AUTUMN OUTAGE");
  writeLine(columns);
  for (const SatelliteAids& satellite : aids.satellites) {
    for (const std::string& row : pointingAidsRows(satellite, aids.date)) writeLine(row);
  }
  writeLine("");
  for (const std::string& line : mountLines(aids)) writeLine(line);
  if (aids.beamWidth > 0) {
    writeLine("");
    for (const std::string& line : outageWindowLines(aids)) writeLine(line);
  }
}

std::string aidsDateText(const CalendarDate& date) {
  return isoDate(date);
}

std::vector<std::string_view> aidsFieldNames() {
  return {"compass_bearing",       "skew",
          "shadow_times_utc",      "shadow_times_local",
          "spring_outage_utc",     "spring_outage_closest",
          "autumn_outage_utc",     "autumn_outage_closest",
          "spring_outage_windows", "autumn_outage_windows",
          "motor_angle",           "dish_scale_elevation"};
}

std::vector<AidsField> satelliteAidsFields(const SatelliteAids& satellite) {
  const std::vector<std::string_view> names = aidsFieldNames();
  std::string bearing;
  if (satellite.compassBearing) {
    bearing = compassText(satellite.compassBearing);
    bearing.erase(0, bearing.find_first_not_of(' '));
  }
  return {
      {names[0], bearing, true},
      {names[1], tenths(satellite.skew), true},
      {names[2], joined(satellite.shadowTimes, isoUtc), false, true},
      {names[3], joined(satellite.shadowTimes, isoLocal), false, true},
      {names[4], isoUtc(satellite.springOutage.utcSeconds), false},
      {names[5], fixed(satellite.springOutage.closestDegrees, 2), true},
      {names[6], isoUtc(satellite.autumnOutage.utcSeconds), false},
      {names[7], fixed(satellite.autumnOutage.closestDegrees, 2), true},
      {names[8], joined(satellite.springWindows, isoInterval), false, true},
      {names[9], joined(satellite.autumnWindows, isoInterval), false, true},
      {names[10], tenths(satellite.motorAngle), true},
      {names[11], satellite.dishScaleElevation ? tenths(*satellite.dishScaleElevation) : "", true},
  };
}

std::vector<std::string_view> siteAidsFieldNames() {
  return {"date",
          "magnetic_declination",
          "compass_note",
          "polar_axis_elevation",
          "mount_declination",
          "beam_width"};
}

std::vector<AidsField> siteAidsFields(const PointingAids& aids) {
  const std::vector<std::string_view> names = siteAidsFieldNames();
  const bool usable = aids.compass.verdict == CompassVerdict::Usable;
  std::string note = declinationInWords(aids);
  note.erase(0, note.find_first_not_of(' '));  // the heading's column for a single digit
  return {
      {names[0], isoDate(aids.date), false},
      {names[1], usable ? fixed(aids.compass.declination, 2) : "", true},
      {names[2], note, false},
      {names[3], tenths(aids.mount.axisElevation), true},
      {names[4], aids.mount.declination ? tenths(*aids.mount.declination) : "", true},
      {names[5], aids.beamWidth > 0 ? format("%.2f", aids.beamWidth) : "", true},
  };
}

}  // namespace kivron
