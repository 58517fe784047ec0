#include "flow/command_line.h"

#include <getopt.h>

#include <charconv>
#include <cstdint>

#include "floor/code_page.h"
#include "floor/settings.h"
#include "flow/aids_request.h"
#include "flow/site_entry.h"

namespace kivron {
namespace {

// The options, one table for getopt_long and for --help.
struct OptionSpec {
  const char* name;
  int hasArgument;
  const char* argument;  // for --help; null without one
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

CommandLineError valueError(int code, std::string_view value, std::string_view why) {
  std::string message = "kivron: " + optionName(code) + " '" + std::string(value) + "': ";
  message += why;
  return {message, false};
}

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
      "holds a comma); a catalogue file label,longitude (degrees west, or 19.2E).\n"
      "The printer is KIVRON_PRINTER (default /dev/lp0; a file is appended to,\n"
      "\"|command\" prints through a spooler).\n"
      "\n"
      "Exit status: 0 normal end, 1 run-time error or bad lines in a sites file,\n"
      "2 usage error, 130 break (Ctrl-C). See kivron(1).\n";
  return text;
}

std::variant<CommandLine, CommandLineError> parseCommandLine(int argc, char* const* argv) {
  if (argc <= 1) {
    // No options at all, the common run: the dialogue, without starting the option scanner.
    CommandLine line;
    line.format = &listingFormats().front();
    line.action = CommandLine::Action::Dialogue;
    return line;
  }
  option longOptions[std::size(kOptions) + 1] = {};
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    longOptions[i] = {kOptions[i].name, kOptions[i].hasArgument, nullptr,
                      static_cast<int>(kPlace + i)};
  }
  CommandLine line;
  line.format = &listingFormats().front();
  bool formatGiven = false;
  bool jobsGiven = false;
  bool bandGiven = false;
  bool frequencyGiven = false;
  bool help = false;
  bool version = false;
  std::optional<CommandLineError> firstError;
  auto refuse = [&](CommandLineError error) {
    if (!firstError) firstError = std::move(error);
  };

  optind = 0;  // a fresh scan, also when called again (tests)
  opterr = 0;  // the messages are the program's own
  int code = 0;
  while ((code = getopt_long(argc, argv, ":", longOptions, nullptr)) != -1) {
    const std::string value = optarg ? optarg : "";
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
        formatGiven = true;
        line.format = findListingFormat(value);
        if (!line.format) {
          std::string names;
          for (const ListingFormat& format : listingFormats()) {
            names += (names.empty() ? "" : ", ") + std::string(format.name);
          }
          refuse(valueError(code, value, "not one of " + names));
          line.format = &listingFormats().front();
        }
        break;
      case kSites:
        if (value.empty()) refuse(valueError(code, value, "no file named"));
        line.sitesPath = value;
        break;
      case kJobs: {
        jobsGiven = true;
        unsigned jobs = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), jobs);
        if (error != std::errc() || end != value.data() + value.size() || jobs < 1 ||
            jobs > settings::kMaxJobs) {
          refuse(valueError(code, value,
                            "not a whole number from 1 to " + std::to_string(settings::kMaxJobs)));
        }
        line.jobs = jobs;
        break;
      }
      case kCatalogue:
        if (value.empty()) refuse(valueError(code, value, "no file named"));
        line.cataloguePath = value;
        break;
      case kAids:
        line.aids = true;
        break;
      case kDate:
        line.aidsDate = parseAidsDate(value);
        if (!line.aidsDate) {
          refuse(valueError(code, value,
                            "not a day written YYYY-MM-DD, from " + std::to_string(kFirstAidsYear) +
                                " to " + std::to_string(kLastAidsYear)));
        }
        break;
      case kDish:
      case kFrequency:
      case kOffsetAngle: {
        std::string why;
        std::optional<double>& target = code == kDish        ? line.dish.diameter
                                        : code == kFrequency ? line.dish.frequency
                                                             : line.dish.offsetAngle;
        if (code == kFrequency && bandGiven) refuse(usageError("--band and --frequency: give one"));
        target = code == kDish        ? parseDishDiameter(value, why)
                 : code == kFrequency ? parseFrequency(value, why)
                                      : parseOffsetAngle(value, why);
        if (!target) refuse(valueError(code, value, why));
        frequencyGiven = frequencyGiven || code == kFrequency;
        break;
      }
      case kBand:
        if (frequencyGiven) refuse(usageError("--band and --frequency: give one"));
        bandGiven = true;
        line.dish.frequency = parseBand(value);
        if (!line.dish.frequency) refuse(valueError(code, value, "not one of C, Ku, Ka"));
        break;
      case kHelp:
        help = true;
        break;
      case kVersion:
        version = true;
        break;
      case ':': {
        const int index = optopt - kPlace;
        refuse(usageError(index >= 0 && index < static_cast<int>(std::size(kOptions))
                              ? optionName(optopt) + " needs a value"
                              : "an option needs a value"));
        break;
      }
      default:
        refuse(usageError(std::string("unknown option '") + argv[optind - 1] + "'"));
        break;
    }
  }
  if (help) {
    line.action = CommandLine::Action::Help;
    return line;
  }
  if (version) {
    line.action = CommandLine::Action::Version;
    return line;
  }
  if (firstError) return *firstError;
  if (optind < argc) return usageError(std::string("unexpected argument '") + argv[optind] + "'");

  const bool site = line.place || line.latitude || line.longitude;
  const bool sites = !line.sitesPath.empty();
  if (site && sites)
    return usageError("--sites lists its own sites: no --place, --latitude or --longitude");
  if (site && !(line.latitude && line.longitude)) {
    return usageError("a listing without questions needs --latitude and --longitude");
  }
  if (!site && !sites && (line.printer || formatGiven)) {
    return usageError("--printer and --format need --latitude and --longitude, or --sites");
  }
  if (jobsGiven && !sites) return usageError("--jobs needs --sites");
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
  return line;
}

bool decodeValueText(std::string_view bytes, bool utf8, Text& text) {
  text.clear();
  if (!utf8) {
    text.assign(bytes);
    return true;
  }
  Utf8Decoder decoder;
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<std::uint8_t>(bytes[at++]);
    int code = lead;
    if (lead >= 0x80) {
      Utf8Decoder::Step step = decoder.begin(lead);
      while (step == Utf8Decoder::Step::Pending && at < bytes.size()) {
        step = decoder.next(static_cast<std::uint8_t>(bytes[at++]));
      }
      if (step != Utf8Decoder::Step::Complete) return false;
      code = codeForUnicode(decoder.codePoint());
    }
    if (code <= 0) return false;  // a NUL cannot be typed either
    text += static_cast<char>(code);
  }
  return true;
}

std::string lineMessage(std::string_view name, std::size_t line, std::string_view why) {
  return "kivron: " + std::string(name) + " line " + std::to_string(line) + ": " +
         std::string(why) + "\n";
}

std::string_view withoutByteOrderMark(std::string_view line) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    line.remove_prefix(kByteOrderMark.size());
  }
  return line;
}

std::variant<SiteLocation, CommandLineError> siteFromOptions(const CommandLine& line, bool utf8) {
  SiteLocation site;
  struct Value {
    int code;
    SiteField field;
    const std::optional<std::string>& bytes;
    AnswerCheck (*accept)(std::string_view, SiteLocation&);
  };
  const Value values[] = {
      {kPlace, SiteField::Place, line.place, acceptPlaceAnswer},
      {kLatitude, SiteField::Latitude, line.latitude, acceptLatitudeAnswer},
      {kLongitude, SiteField::Longitude, line.longitude, acceptLongitudeAnswer},
  };
  for (const Value& value : values) {
    if (!value.bytes) continue;
    Text text;
    if (!decodeValueText(*value.bytes, utf8, text)) {
      return valueError(value.code, *value.bytes, "a character outside the PC character set");
    }
    const AnswerCheck check = value.accept(text, site);
    if (check == AnswerCheck::Accepted) continue;
    return valueError(value.code, *value.bytes, answerCheckText(value.field, check));
  }
  return site;
}

}  // namespace kivron
