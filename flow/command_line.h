// The command line: the GNU-style long options, what each asks for, and the acceptance of
// their values. The site's three values go through site entry's own checks, so that an
// option is taken exactly when the same answer would be; the options parsed here are run by
// program.cpp.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "flow/flow.h"
#include "geometry/pointing_aids.h"
#include "listing/listing_formats.h"

namespace kivron {

/// What the command line asks for.
struct CommandLine {
  enum class Action { Dialogue, Listing, Sites, Help, Version };
  Action action = Action::Dialogue;
  std::optional<std::string> place;  // the option values as given, before any check
  std::optional<std::string> latitude;
  std::optional<std::string> longitude;
  bool printer = false;
  const ListingFormat* format = nullptr;  // never null once parsed: text unless --format
  std::string sitesPath;                  // "-" for standard input
  unsigned jobs = 0;                      // 0: every core
  std::string cataloguePath;              // empty: the built-in catalogue
  bool aids = false;                      // --aids: the pointing aids after the listing
  std::optional<CalendarDate> aidsDate;   // --date: their day (none: today in UTC)
  DishOptions dish;                       // --dish, --band/--frequency, --offset-angle
};

/// Why the command line was refused: one line naming the option and why. `showUsage` adds
/// the short usage to that line (a wrong option rather than a wrong value).
struct CommandLineError {
  std::string message;
  bool showUsage = false;
};

/// Reads the options with getopt_long. --help and --version win over everything else.
std::variant<CommandLine, CommandLineError> parseCommandLine(int argc, char* const* argv);

/// The one line written to standard error for `error`, with its line end.
std::string errorLine(const CommandLineError& error);
/// The --help text: every option, within 80 columns.
std::string helpText();

/// The site of --place, --latitude and --longitude, each taken as the dialogue takes the same
/// answer, or the one-line message that names the option and why. Raises Overflow or Type
/// mismatch, as the answer would. Without --place the place and region stay empty.
std::variant<SiteLocation, CommandLineError> siteFromOptions(const CommandLine& line, bool utf8);

}  // namespace kivron
