#include "flow/command_line.h"

#include <getopt.h>

#include <charconv>
#include <cstdint>

#include "floor/code_page.h"
#include "floor/settings.h"
#include "flow/aids_request.h"
#include "user_files/file_text.h"
#include "user_files/site_fields.h"

namespace kivron {
namespace {

// The options, one table for getopt_long and for --help.
struct OptionSpec {
  const char* name;
  int hasArgument;
  const char* argument;  // for --help; null without one
  // Null makes helpText write the listing formats in its place.
  const char* help;
};

enum OptionCode : int {
  kPlace = 256,
  kLatitude,
  kLongitude,
  kPrinter,
  kFormat,
  kSites,
  kJobs,
  kCatalogue,
  kAids,
  kDate,
  kDish,
  kBand,
  kFrequency,
  kOffsetAngle,
  kHelp,
  kVersion,
};

constexpr OptionSpec kOptions[] = {
    {"place", required_argument, "TEXT", "the place and region, 'PARIS, TEXAS' (may be left out)"},
    {"latitude", required_argument, "DEG", "the site's latitude, degrees north (south below 0)"},
    {"longitude", required_argument, "DEG", "the site's longitude, degrees west"},
    {"printer", no_argument, nullptr, "send the listing to the printer (KIVRON_PRINTER)"},
    {"format", required_argument, "FORMAT", nullptr},  // its help lists the formats
    {"sites", required_argument, "FILE", "list every site of a CSV file (- for standard input)"},
    {"jobs", required_argument, "N", "with --sites, use N cores (default: all)"},
    {"catalogue", required_argument, "FILE", "your own satellites instead of the built-in ones"},
    {"aids", no_argument, nullptr, "the pointing aids: compass bearing, LNB skew, sun times"},
    {"date", required_argument, "YYYY-MM-DD", "the day of the aids (default: today in UTC)"},
    {"dish", required_argument, "METRES", "the dish's diameter, for its sun outage windows"},
    {"band", required_argument, "BAND", "the dish's band: C, Ku or Ka (or --frequency)"},
    {"frequency", required_argument, "GHZ", "the frequency it receives, in GHz"},
    {"offset-angle", required_argument, "DEG", "an offset dish's offset, for its mount scale"},
    {"help", no_argument, nullptr, "show this text and exit"},
    {"version", no_argument, nullptr, "show the version and exit"},
};

constexpr std::string_view kUsageLine =
    "Usage: kivron [--catalogue FILE] [--place TEXT --latitude DEG --longitude DEG\n"
    "              | --sites FILE] [--format FORMAT] [--printer] [--jobs N]\n"
    "              [--aids [--date YYYY-MM-DD] [--offset-angle DEG]\n"
    "                      [--dish METRES --band BAND|--frequency GHZ]]\n";
// After a wrong option, on the same line as the reason: a script's log keeps one line.
constexpr std::string_view kShortUsage = " (usage: kivron [OPTION]...; kivron --help lists them)";

// Where the option texts of --help start: past the longest option with its value,
// "  --catalogue FILE", and a blank, so that every text lines up.
constexpr int kHelpColumn = 24;

std::string optionName(int code) {
  return std::string("--") + kOptions[code - kPlace].name;
}

// The value is quoted with its control bytes made visible and cut to a readable length.
CommandLineError valueError(int code, std::string_view value, std::string_view why) {
  std::string message = "kivron: " + optionName(code) + " '" + visibleField(value, true) + "': ";
  message += why;
  return {message, false};
}

// For options missing, unknown or wrongly combined: errorLine puts the short usage after the
// reason.
CommandLineError usageError(std::string_view what) {
  return {"kivron: " + std::string(what), true};
}

}  // namespace

std::string errorLine(const CommandLineError& error) {
  std::string line = error.message;
  if (error.showUsage) line += kShortUsage;
  return line + "\n";
}

std::string helpText() {
  std::string text(kUsageLine);
  text +=
      "Tells where to point a satellite dish. Without options it asks for the place,\n"
      "the latitude (degrees north) and the longitude (degrees west) of the antenna\n"
      "site, then lists azimuth, elevation and slant range of every satellite above\n"
      "the horizon. With --latitude and --longitude, or --sites, it asks nothing and\n"
      "writes to standard output.\n"
      "\n";
  for (const OptionSpec& option : kOptions) {
    std::string line = std::string("  --") + option.name;
    if (option.argument) line += std::string(" ") + option.argument;
    line.resize(std::max<std::size_t>(line.size() + 1, kHelpColumn), ' ');
    if (option.help) {
      line += option.help;
    } else {
      const std::span<const ListingFormat> formats = listingFormats();
      for (std::size_t i = 0; i < formats.size(); ++i) {
        if (i > 0) line += i + 1 < formats.size() ? ", " : " or ";
        line += formats[i].name;
      }
      line += ":";
      for (const ListingFormat& format : formats) {
        line += "\n";
        line.append(kHelpColumn + 2, ' ');
        line += std::string(format.name) + ", " + std::string(format.description);
      }
    }
    text += line + "\n";
  }
  text +=
      "\n"
      "A sites file holds place,latitude,longitude per line (the place quoted when it\n"
      "holds a comma); a catalogue file label,longitude (degrees west, or 19.2E), or\n"
      "is a receiver's XML satellite list or a sources.conf. - is standard input.\n"
      "The printer is KIVRON_PRINTER (default /dev/lp0; a file is appended to,\n"
      "\"|command\" prints through a spooler).\n"
      "\n"
      "Exit status: 0 normal end, 1 run-time error or bad lines in a sites file,\n"
      "2 usage error, 130 break (Ctrl-C). See kivron(1).\n";
  return text;
}

namespace {

// What the scan of the options found, before their combination is checked.
struct OptionScan {
  CommandLine line;
  bool formatGiven = false;
  bool jobsGiven = false;
  bool bandGiven = false;
  bool frequencyGiven = false;
  bool help = false;
  bool version = false;
  std::optional<CommandLineError> firstError;  // the first value or option refused
  int firstOperand = 0;                        // argv index past the options
};

// One option found by the scan, `code` its code and `value` its value ("" without one), taken
// into `scan`; a wrong value gives its error.
std::optional<CommandLineError> takeOption(int code, const std::string& value, OptionScan& scan) {
  CommandLine& line = scan.line;
  switch (code) {
    case kPlace:
      line.place = value;
      break;
    case kLatitude:
      line.latitude = value;
      break;
    case kLongitude:
      line.longitude = value;
      break;
    case kPrinter:
      line.printer = true;
      break;
    case kFormat:
      scan.formatGiven = true;
      line.format = findListingFormat(value);
      if (!line.format) {
        line.format = &listingFormats().front();
        std::string names;
        for (const ListingFormat& format : listingFormats()) {
          names += (names.empty() ? "" : ", ") + std::string(format.name);
        }
        return valueError(code, value, "not one of " + names);
      }
      break;
    case kSites:
      line.sitesPath = value;
      if (value.empty()) return valueError(code, value, "no file named");
      break;
    case kJobs: {
      scan.jobsGiven = true;
      unsigned jobs = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), jobs);
      line.jobs = jobs;
      if (error != std::errc() || end != value.data() + value.size() || jobs < 1 ||
          jobs > settings::kMaxJobs) {
        // With the usage hint, as the other --jobs errors have it.
        CommandLineError error = valueError(
            code, value, "not a whole number from 1 to " + std::to_string(settings::kMaxJobs));
        error.showUsage = true;
        return error;
      }
      break;
    }
    case kCatalogue:
      line.cataloguePath = value;
      if (value.empty()) return valueError(code, value, "no file named");
      break;
    case kAids:
      line.aids = true;
      break;
    case kDate:
      line.aidsDate = parseAidsDate(value);
      if (!line.aidsDate) {
        return valueError(code, value,
                          "not a day written YYYY-MM-DD, from " + std::to_string(kFirstAidsYear) +
                              " to " + std::to_string(kLastAidsYear));
      }
      break;
    case kDish:
    case kFrequency:
    case kOffsetAngle: {
      std::string why;
      std::optional<double>& target = code == kDish        ? line.dish.diameter
                                      : code == kFrequency ? line.dish.frequency
                                                           : line.dish.offsetAngle;
      if (code == kFrequency && scan.bandGiven)
        return usageError("--band and --frequency: give one");
      target = code == kDish        ? parseDishDiameter(value, why)
               : code == kFrequency ? parseFrequency(value, why)
                                    : parseOffsetAngle(value, why);
      scan.frequencyGiven = scan.frequencyGiven || code == kFrequency;
      if (!target) return valueError(code, value, why);
      break;
    }
    case kBand:
      if (scan.frequencyGiven) return usageError("--band and --frequency: give one");
      scan.bandGiven = true;
      line.dish.frequency = parseBand(value);
      if (!line.dish.frequency) return valueError(code, value, "not one of C, Ku, Ka");
      break;
    case kHelp:
      scan.help = true;
      break;
    case kVersion:
      scan.version = true;
      break;
    default:
      break;
  }
  return std::nullopt;
}

// The option that `argument`, an unknown one, would be with two dashes, or null.
const OptionSpec* longOptionWithOneDash(std::string_view argument) {
  if (argument.size() < 3 || argument[0] != '-' || argument[1] == '-') return nullptr;
  const std::string_view name = argument.substr(1, argument.find('=') - 1);
  for (const OptionSpec& option : kOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

CommandLineError unknownOption(std::string_view argument) {
  // A prefix of more than one option ("--p") is refused by the scanner as unknown too.
  if (argument.rfind("--", 0) == 0) {
    const std::string_view prefix = argument.substr(2, argument.find('=') - 2);
    std::string names;
    int count = 0;
    for (const OptionSpec& option : kOptions) {
      if (prefix.empty() || std::string_view(option.name).rfind(prefix, 0) != 0) continue;
      names += std::string(count++ > 0 ? " or --" : "--") + option.name;
    }
    if (count > 1) {
      return usageError("ambiguous option '" + visibleField(argument, true) + "': " + names);
    }
    // The one option it names, given a value it does not take ("--printer=yes").
    if (count == 1 && argument.find('=') != std::string_view::npos) {
      return usageError(names + " takes no value");
    }
  }
  std::string message = "unknown option '" + visibleField(argument, true) + "'";
  if (const OptionSpec* option = longOptionWithOneDash(argument)) {
    message += std::string(" (a long option takes two dashes: --") + option->name + ")";
  }
  return usageError(message);
}

// The options in order, with getopt_long, the other arguments among them kept where they
// stand ("-" first in the option string), so that the argument an error is about is the one
// the scan is at. A wrong value or option is kept as the scan's first error and the scan goes
// on, so that --help anywhere still wins.
OptionScan scanOptions(int argc, char* const* argv) {
  option longOptions[std::size(kOptions) + 1] = {};
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    longOptions[i] = {kOptions[i].name, kOptions[i].hasArgument, nullptr,
                      static_cast<int>(kPlace + i)};
  }
  OptionScan scan;
  scan.line.format = &listingFormats().front();
  auto refuse = [&](std::optional<CommandLineError> error) {
    if (error && !scan.firstError) scan.firstError = std::move(error);
  };

  optind = 0;  // a fresh scan, also when called again (tests)
  opterr = 0;  // the messages are the program's own
  int code = 0;
  int at = 1;  // the argument the next option is read from
  while ((code = getopt_long(argc, argv, "-:", longOptions, nullptr)) != -1) {
    const int index = code - kPlace;
    if (index >= 0 && index < static_cast<int>(std::size(kOptions))) {
      refuse(takeOption(code, optarg ? optarg : "", scan));
    } else if (code == 1) {
      refuse(usageError("unexpected argument '" + visibleField(optarg, true) + "'"));
    } else if (code == ':') {
      const int missing = optopt - kPlace;
      refuse(usageError(missing >= 0 && missing < static_cast<int>(std::size(kOptions))
                            ? optionName(optopt) + " needs a value"
                            : "an option needs a value"));
    } else {
      refuse(unknownOption(argv[std::min(at, argc - 1)]));
    }
    at = optind;
  }
  scan.firstOperand = optind;
  return scan;
}

// How the options found combine: which run they ask for, or why they cannot go together.
std::variant<CommandLine, CommandLineError> checkCombination(OptionScan scan) {
  CommandLine& line = scan.line;
  const bool site = line.place || line.latitude || line.longitude;
  const bool sites = !line.sitesPath.empty();
  if (site && sites)
    return usageError("--sites lists its own sites: no --place, --latitude or --longitude");
  if (site && !(line.latitude && line.longitude)) {
    return usageError("a listing without questions needs --latitude and --longitude");
  }
  if (!site && !sites && (line.printer || scan.formatGiven)) {
    return usageError("--printer and --format need --latitude and --longitude, or --sites");
  }
  if (scan.jobsGiven && !sites) return usageError("--jobs needs --sites");
  // Standard input is read once: by one file, and not by both a file and the dialogue's answers.
  if (line.cataloguePath == "-" && line.sitesPath == "-") {
    return usageError("--catalogue - and --sites - would both read standard input");
  }
  if (line.cataloguePath == "-" && !site && !sites) {
    return usageError(
        "--catalogue - reads standard input, where the questions' answers come from: give "
        "--latitude and --longitude, or --sites");
  }
  if (line.aidsDate && !line.aids) return usageError("--date needs --aids");
  const DishOptions& dish = line.dish;
  if ((dish.diameter || dish.frequency || dish.offsetAngle) && !line.aids) {
    return usageError("--dish, --band, --frequency and --offset-angle need --aids");
  }
  if (const std::optional<std::string> problem = dishOptionsProblem(dish)) {
    return usageError(*problem);
  }
  if (line.printer && line.format != &listingFormats().front()) {
    return usageError("--printer takes the text listing only");
  }
  // One SVG document holds one chart; charts one after another would not be a document.
  if (sites && line.format->oneSite) {
    return usageError("--format " + std::string(line.format->name) +
                      " charts one site: give --latitude and --longitude, not --sites");
  }
  line.action = sites  ? CommandLine::Action::Sites
                : site ? CommandLine::Action::Listing
                       : CommandLine::Action::Dialogue;
  return std::move(line);
}

}  // namespace

std::variant<CommandLine, CommandLineError> parseCommandLine(int argc, char* const* argv) {
  if (argc <= 1) {
    // No options at all, the common run: the dialogue, without starting the option scanner.
    CommandLine line;
    line.format = &listingFormats().front();
    line.action = CommandLine::Action::Dialogue;
    return line;
  }
  OptionScan scan = scanOptions(argc, argv);
  if (scan.help) {
    scan.line.action = CommandLine::Action::Help;
    return scan.line;
  }
  if (scan.version) {
    scan.line.action = CommandLine::Action::Version;
    return scan.line;
  }
  if (scan.firstError) return *scan.firstError;
  if (scan.firstOperand < argc) {
    return usageError("unexpected argument '" + visibleField(argv[scan.firstOperand], true) + "'");
  }
  return checkCombination(std::move(scan));
}

std::variant<SiteLocation, CommandLineError> siteFromOptions(const CommandLine& line, bool utf8) {
  SiteLocation site;
  struct Value {
    int code;
    SiteField field;
    const std::optional<std::string>& bytes;
  };
  const Value values[] = {
      {kPlace, SiteField::Place, line.place},
      {kLatitude, SiteField::Latitude, line.latitude},
      {kLongitude, SiteField::Longitude, line.longitude},
  };
  for (const Value& value : values) {
    if (!value.bytes) continue;
    Text text;
    const DecodeStatus decoded = decodeUserText(*value.bytes, utf8, text);
    if (decoded != DecodeStatus::Decoded) {
      return valueError(value.code, *value.bytes, decodeStatusText(decoded));
    }
    const AnswerCheck check = acceptSiteField(value.field, text, site);
    if (check == AnswerCheck::Accepted) continue;
    return valueError(value.code, *value.bytes, answerCheckText(value.field, check));
  }
  return site;
}

}  // namespace kivron
