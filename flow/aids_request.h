// What the command line asks of the pointing aids: --aids asks for them after the listing,
// --date YYYY-MM-DD sets the day they are for, today in UTC by default, and --dish, --band or
// --frequency and --offset-angle describe the user's dish. The options themselves are read in
// the command line's one table (flow/command_line.cpp); this file reads their values and
// knows today's date. The aids are geometry/'s and listing/'s.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "geometry/pointing_aids.h"

namespace kivron {

/// What the command line asked of the aids.
struct AidsRequest {
  bool wanted = false;  // --aids was given
  CalendarDate date;    // the day of the aids
  DishOptions dish;     // --dish, --band or --frequency, --offset-angle
};

/// A date written YYYY-MM-DD, a real day from kFirstAidsYear to kLastAidsYear; none otherwise.
std::optional<CalendarDate> parseAidsDate(std::string_view text);

/// Today's date in UTC.
CalendarDate todayInUtc();

/// The dish options' ranges: a dish from a hand's breadth to a large earth station, the
/// frequencies of the satellite bands, the offsets that offset dishes are built with.
inline constexpr double kSmallestDish = 0.2;  // metres
inline constexpr double kLargestDish = 30.0;
inline constexpr double kLowestFrequency = 1.0;  // GHz
inline constexpr double kHighestFrequency = 60.0;
inline constexpr double kLargestOffsetAngle = 45.0;  // degrees
/// The outage windows are worked out for beams up to this wide, degrees: the sun then stays
/// in the beam for under an hour a day.
inline constexpr double kWidestOutageBeam = 10.0;

/// The value of --dish (metres), --frequency (GHz) or --offset-angle (degrees): a decimal
/// number within its range; none otherwise, with `why` saying what it should be.
std::optional<double> parseDishDiameter(std::string_view text, std::string& why);
std::optional<double> parseFrequency(std::string_view text, std::string& why);
std::optional<double> parseOffsetAngle(std::string_view text, std::string& why);
/// The frequency of --band C, Ku or Ka (in any case), GHz; none for another band.
std::optional<double> parseBand(std::string_view text);

/// Whether the dish options go together: a diameter with a band or frequency, neither
/// without the other, and a beam narrow enough for the windows. The reason when not.
std::optional<std::string> dishOptionsProblem(const DishOptions& dish);

}  // namespace kivron
