/*
 * Turns the text of the date and dish options into checked values, with an empty optional for text
 * that is refused. The three dish numbers go through inRange, which parses with decimal and fills
 * `why` only on refusal. dishOptionsProblem compares values already parsed, so it has to run after
 * the last option is read, as the options may come in either order.
 */
#include "flow/aids_request.h"

#include <cstdio>
#include <ctime>

namespace kivron {
namespace {

// Reads `count` decimal digits at `position`; -1 when they are not all digits.
int digits(std::string_view text, std::size_t position, std::size_t count) {
  int value = 0;
  // There is no bounds check here: the caller makes sure that position + count lies within the
  // text.
  for (std::size_t i = position; i < position + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<CalendarDate> parseAidsDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // The length test above keeps these reads in bounds. A field with a non-digit arrives as -1, and
  // isAidsDate has to turn it down.
  const CalendarDate date{digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2)};
  if (!isAidsDate(date)) return std::nullopt;
  return date;
}

CalendarDate todayInUtc() {
  return calendarDateOf(static_cast<double>(std::time(nullptr)));
}

namespace {

// A plain decimal number, "0.6", "12", "17.5": digits with at most one point, nothing else.
std::optional<double> decimal(std::string_view text) {
  if (text.empty() || text.size() > 16) return std::nullopt;
  double value = 0, scale = 0;
  bool digit = false;
  for (const char c : text) {
    // A scale of 0 means no point yet, so a second point falls through to the refusal.
    if (c == '.' && scale == 0) {
      scale = 1;
    } else if (c >= '0' && c <= '9') {
      digit = true;
      value = value * 10 + (c - '0');
      // Stays 0 until the point, then grows tenfold per decimal: "17.5" gives value 175 and scale
      // 10.
      scale *= 10;
    } else {
      return std::nullopt;
    }
  }
  // Refuses a lone ".", which the loop lets through.
  if (!digit) return std::nullopt;
  return scale > 0 ? value / scale : value;
}

std::optional<double> inRange(std::string_view text, double low, double high, std::string_view unit,
                              std::string& why) {
  const std::optional<double> value = decimal(text);
  // Both limits are themselves accepted.
  if (value && *value >= low && *value <= high) return value;
  char range[64];
  std::snprintf(range, sizeof range, "not a number of %s from %g to %g", std::string(unit).c_str(),
                low, high);
  why = range;
  return std::nullopt;
}

}  // namespace

std::optional<double> parseDishDiameter(std::string_view text, std::string& why) {
  return inRange(text, kSmallestDish, kLargestDish, "metres", why);
}

std::optional<double> parseFrequency(std::string_view text, std::string& why) {
  return inRange(text, kLowestFrequency, kHighestFrequency, "GHz", why);
}

std::optional<double> parseOffsetAngle(std::string_view text, std::string& why) {
  return inRange(text, 0.0, kLargestOffsetAngle, "degrees", why);
}

std::optional<double> parseBand(std::string_view text) {
  std::string band;
  for (const char c : text) band += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (band == "C") return kCBandGigahertz;
  if (band == "KU") return kKuBandGigahertz;
  if (band == "KA") return kKaBandGigahertz;
  return std::nullopt;
}

std::optional<std::string> dishOptionsProblem(const DishOptions& dish) {
  if (dish.diameter && !dish.frequency) return "--dish needs --band or --frequency";
  if (dish.frequency && !dish.diameter) return "--band and --frequency need --dish";
  // Past the two checks above, both values are set or neither is; an offset angle alone is no
  // problem.
  if (dish.diameter && dish.frequency) {
    const double width = halfPowerBeamWidth(*dish.diameter, *dish.frequency);
    if (width > kWidestOutageBeam) {
      char text[128];
      std::snprintf(text, sizeof text,
                    "the beam of that dish is %.1f degrees wide: the outage windows need one of "
                    "at most %.0f",
                    width, kWidestOutageBeam);
      return std::string(text);
    }
  }
  return std::nullopt;
}

}  // namespace kivron
