// The command-line options of the pointing aids: --aids asks for them after the listing, and
// --date YYYY-MM-DD (or --date=YYYY-MM-DD) sets the day they are for, today in UTC by
// default. Reading the options is all this file does; the aids are geometry/'s and listing/'s.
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

/// Reads argv[1] to argv[argc - 1], which may hold only --aids and --date; `today` is the
/// date when --date is not given. None when anything else is there, a date does not read,
/// an option comes twice, or --date comes without --aids.
std::optional<AidsRequest> readAidsOptions(int argc, const char* const* argv,
                                           const CalendarDate& today);

}  // namespace kivron
