// What the command line asks of the pointing aids: --aids asks for them after the listing,
// and --date YYYY-MM-DD sets the day they are for, today in UTC by default. The options
// themselves are read in the command line's one table (flow/command_line.cpp); this file
// reads a date and knows today's. The aids are geometry/'s and listing/'s.
#pragma once

#include <optional>
#include <string_view>

#include "geometry/pointing_aids.h"

namespace kivron {

/// What the command line asked of the aids.
struct AidsRequest {
  bool wanted = false;  // --aids was given
  CalendarDate date;    // the day of the aids
};

/// A date written YYYY-MM-DD, a real day from kFirstAidsYear to kLastAidsYear; none otherwise.
std::optional<CalendarDate> parseAidsDate(std::string_view text);

/// Today's date in UTC.
CalendarDate todayInUtc();

}  // namespace kivron
