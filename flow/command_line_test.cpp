#include "flow/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "floor/fatal_error.h"
#include "tests/support/command_line_words.h"

namespace kivron {
namespace {

// The options present decide the action: without a site or --sites the run stays a dialogue, even
// with --catalogue; latitude and longitude together make it a listing. Where no --format is given
// the row expects text, for help and version as well, so the parser must set format on those paths
// too.
TEST(CommandLine, OptionsChooseWhatTheRunDoes) {
  using Action = CommandLine::Action;
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    const char* format;
  } cases[] = {
      {{}, Action::Dialogue, "text"},
      {{"--catalogue", "mine.csv"}, Action::Dialogue, "text"},
      {{"--latitude", "33.7", "--longitude", "95.5"}, Action::Listing, "text"},
      {{"--latitude=-33.9", "--longitude", "-151.2", "--format", "json"}, Action::Listing, "json"},
      {{"--place", "PARIS, TEXAS", "--latitude", "33.7", "--longitude", "95.5", "--printer"},
       Action::Listing,
       "text"},
      {{"--sites", "-", "--format=csv", "--jobs", "8"}, Action::Sites, "csv"},
      {{"--sites", "sites.csv", "--printer"}, Action::Sites, "text"},
      // --help and --version win over everything, a wrong option included.
      {{"--bogus", "--help"}, Action::Help, "text"},
      {{"--latitude", "91", "--version"}, Action::Version, "text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const auto parsed = parseWords(c.arguments);
    // The message after << is evaluated only when the assertion fails, so the std::get of the
    // error alternative does not throw on a good result.
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed))
        << std::get<CommandLineError>(parsed).message;
    const CommandLine& line = std::get<CommandLine>(parsed);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.format->name, c.format);
  }
}

TEST(CommandLine, WrongOptionsAndValuesAreOneLineEach) {
  struct Case {
    std::vector<std::string> arguments;
    const char* line;  // what standard error gets
  } cases[] = {
      {{"--bogus"},
       "kivron: unknown option '--bogus' (usage: kivron [OPTION]...; kivron --help lists them)\n"},
      {{"--latitude"},
       "kivron: --latitude needs a value (usage: kivron [OPTION]...; kivron --help lists "
       "them)\n"},
      {{"stray"},
       "kivron: unexpected argument 'stray' (usage: kivron [OPTION]...; kivron --help lists "
       "them)\n"},
      {{"--latitude", "40"},
       "kivron: a listing without questions needs --latitude and --longitude (usage: kivron "
       "[OPTION]...; kivron --help lists them)\n"},
      {{"--sites", "-", "--latitude", "40", "--longitude", "5"},
       "kivron: --sites lists its own sites: no --place, --latitude or --longitude (usage: "
       "kivron [OPTION]...; kivron --help lists them)\n"},
      {{"--printer"},
       "kivron: --printer and --format need --latitude and --longitude, or --sites (usage: "
       "kivron [OPTION]...; kivron --help lists them)\n"},
      {{"--latitude", "40", "--longitude", "5", "--jobs", "2"},
       "kivron: --jobs needs --sites (usage: kivron [OPTION]...; kivron --help lists them)\n"},
      {{"--sites", "-", "--printer", "--format", "csv"},
       "kivron: --printer takes the text listing only (usage: kivron [OPTION]...; kivron "
       "--help lists them)\n"},
      {{"--sites", "-", "--format", "xml"},
       "kivron: --format 'xml': not one of text, csv, json, svg\n"},
      // A wrong --jobs value carries the usage hint, as --jobs without --sites does.
      {{"--sites", "-", "--jobs", "0"},
       "kivron: --jobs '0': not a whole number from 1 to 1024 (usage: kivron [OPTION]...; "
       "kivron --help lists them)\n"},
      {{"--sites", "-", "--jobs", "8x"},
       "kivron: --jobs '8x': not a whole number from 1 to 1024 (usage: kivron [OPTION]...; "
       "kivron --help lists them)\n"},
      {{"--sites", "-", "--jobs", "1025"},
       "kivron: --jobs '1025': not a whole number from 1 to 1024 (usage: kivron [OPTION]...; "
       "kivron --help lists them)\n"},
      // A long option typed with one dash is named as typed, whatever stands before it.
      {{"-latitude", "1"},
       "kivron: unknown option '-latitude' (a long option takes two dashes: --latitude) "
       "(usage: kivron [OPTION]...; kivron --help lists them)\n"},
      {{"--latitude", "1", "-longitude", "2"},
       "kivron: unknown option '-longitude' (a long option takes two dashes: --longitude) "
       "(usage: kivron [OPTION]...; kivron --help lists them)\n"},
      {{"--latitude", "1", "--longitude", "2", "--p", "x"},
       "kivron: ambiguous option '--p': --place or --printer (usage: kivron [OPTION]...; "
       "kivron --help lists them)\n"},
      {{"--latitude", "1", "--longitude", "2", "--printer=yes"},
       "kivron: --printer takes no value (usage: kivron [OPTION]...; kivron --help lists "
       "them)\n"},
      {{"--latitude", "1", "--longitude", "2", "-x"},
       "kivron: unknown option '-x' (usage: kivron [OPTION]...; kivron --help lists them)\n"},
      {{"--latitude", "1", "--longitude", "2", "--format", "a\x1B[2Jb"},
       "kivron: --format 'a\\x1B[2Jb': not one of text, csv, json, svg\n"},
      // Standard input is read by one thing at most.
      {{"--catalogue", "-", "--sites", "-"},
       "kivron: --catalogue - and --sites - would both read standard input (usage: kivron "
       "[OPTION]...; kivron --help lists them)\n"},
      {{"--catalogue", "-"},
       "kivron: --catalogue - reads standard input, where the questions' answers come from: "
       "give --latitude and --longitude, or --sites (usage: kivron [OPTION]...; kivron --help "
       "lists them)\n"},
      {{"--sites", ""}, "kivron: --sites '': no file named\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const auto parsed = parseWords(c.arguments);
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed));
    EXPECT_EQ(errorLine(std::get<CommandLineError>(parsed)), c.line);
  }
}

// The sky chart is one SVG document of one site on standard output: with --sites the charts
// would follow one another in one stream, which no SVG reader takes, and the printer takes
// the text listing only.
TEST(CommandLine, SkyChartIsOneSiteOnStandardOutput) {
  // With more than one rule in play, the rows fix which refusal comes out: svg with --printer gets
  // the printer's message, and svg without a site gets the same message as --printer without one.
  struct Case {
    std::vector<std::string> arguments;
    const char* refusal;  // null: a listing in svg
  } cases[] = {
      {{"--latitude", "33.7", "--longitude", "95.5", "--format", "svg"}, nullptr},
      {{"--format=svg", "--catalogue", "mine.csv", "--latitude", "33.7", "--longitude", "95.5"},
       nullptr},
      {{"--sites", "-", "--format", "svg"},
       "kivron: --format svg charts one site: give --latitude and --longitude, not --sites "
       "(usage: kivron [OPTION]...; kivron --help lists them)\n"},
      {{"--sites", "sites.csv", "--format", "svg", "--jobs", "2"},
       "kivron: --format svg charts one site: give --latitude and --longitude, not --sites "
       "(usage: kivron [OPTION]...; kivron --help lists them)\n"},
      {{"--latitude", "33.7", "--longitude", "95.5", "--format", "svg", "--printer"},
       "kivron: --printer takes the text listing only (usage: kivron [OPTION]...; kivron "
       "--help lists them)\n"},
      {{"--format", "svg"},
       "kivron: --printer and --format need --latitude and --longitude, or --sites (usage: "
       "kivron [OPTION]...; kivron --help lists them)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const auto parsed = parseWords(c.arguments);
    if (c.refusal) {
      ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed));
      EXPECT_EQ(errorLine(std::get<CommandLineError>(parsed)), c.refusal);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed))
        << std::get<CommandLineError>(parsed).message;
    EXPECT_EQ(std::get<CommandLine>(parsed).action, CommandLine::Action::Listing);
    EXPECT_EQ(std::get<CommandLine>(parsed).format->name, "svg");
  }
}

// The site's values are taken exactly as the dialogue takes the same answers: what the
// dialogue asks again for is refused here, naming the option and why.
TEST(CommandLine, SiteValuesGoThroughTheAnswerChecks) {
  // Quotes shield a comma, so "PARIS, TX", USA is one place and one region. The region may be
  // empty, the place may not. A letter after the number is tolerated, as in 40N, while N40 counts
  // as no number.
  struct Case {
    const char* place;  // null: no --place
    const char* latitude;
    const char* longitude;
    const char* refusal;  // null: accepted
    // The range is judged on the value rounded to float: just above 90 the step is about
    // 0.0000076, so 90.000001 rounds to 90 and passes, while 90.00001 rounds to the next float up
    // and is refused. A negative longitude has 360 added once: -76.5 gives 283.5, and -400 gives
    // -40, still negative.
    float storedLatitude;
    float storedLongitude;
  } cases[] = {
      {"PARIS, TEXAS", "33.7", "95.5", nullptr, 33.7f, 95.5f},
      {nullptr, " 40N", "-76.5", nullptr, 40.0f, 283.5f},
      {"\"PARIS, TX\", USA", "90.000001", "-400", nullptr, 90.0f, -40.0f},
      {"PARIS,", "-90", "0", nullptr, -90.0f, 0.0f},
      {"PARIS TEXAS", "40", "5",
       "kivron: --place 'PARIS TEXAS': not a place and a region "
       "with one comma between them",
       0, 0},
      {"A, B, C", "40", "5",
       "kivron: --place 'A, B, C': not a place and a region with one "
       "comma between them",
       0, 0},
      {", TEXAS", "40", "5", "kivron: --place ', TEXAS': the place before the comma is empty", 0,
       0},
      {nullptr, "90.00001", "5", "kivron: --latitude '90.00001': outside -90 to 90", 0, 0},
      {nullptr, "-91", "5", "kivron: --latitude '-91': outside -90 to 90", 0, 0},
      {nullptr, "N40", "5", "kivron: --latitude 'N40': no number", 0, 0},
      {nullptr, "   ", "5", "kivron: --latitude '   ': empty", 0, 0},
      {nullptr, "40,5", "5",
       "kivron: --latitude '40,5': not one answer (a comma, or text after a closing quote)", 0, 0},
      {nullptr, "40", "W", "kivron: --longitude 'W': no number", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.latitude) + " / " + c.longitude);
    CommandLine line;
    if (c.place) line.place = c.place;
    line.latitude = c.latitude;
    line.longitude = c.longitude;
    const auto site = siteFromOptions(line, false);
    if (c.refusal) {
      ASSERT_TRUE(std::holds_alternative<CommandLineError>(site));
      EXPECT_EQ(std::get<CommandLineError>(site).message, c.refusal);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<SiteLocation>(site))
        << std::get<CommandLineError>(site).message;
    EXPECT_EQ(std::get<SiteLocation>(site).latitude, c.storedLatitude);
    EXPECT_EQ(std::get<SiteLocation>(site).longitude, c.storedLongitude);
    if (!c.place) {
      EXPECT_EQ(std::get<SiteLocation>(site).placeName, "");
    }
  }
}

// 1E400 is beyond a double, whose limit is about 1.8E308, so the conversion fails; 1E39 fits a
// double but not a float, whose limit is about 3.4E38, so the store fails. The store comes before
// the range check: 1E39 is also outside -90 to 90, yet the row expects Overflow and not a refusal.
TEST(CommandLine, NumbersTooLargeAreTheDialoguesRunTimeErrors) {
  struct Case {
    const char* latitude;
    const char* longitude;
    ErrorNumber number;
    FailingPoint point;
  } cases[] = {
      {"1E400", "5", ErrorNumber::Overflow, FailingPoint::LatitudeConversion},
      {"1E39", "5", ErrorNumber::Overflow, FailingPoint::LatitudeStore},
      {"45.5%", "5", ErrorNumber::TypeMismatch, FailingPoint::LatitudeConversion},
      {"45", "1E39", ErrorNumber::Overflow, FailingPoint::LongitudeStore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.latitude) + " / " + c.longitude);
    CommandLine line;
    line.latitude = c.latitude;
    line.longitude = c.longitude;
    try {
      siteFromOptions(line, false);
      // Without this line a call that returns normally would let the row pass unchecked.
      ADD_FAILURE() << "no failure raised";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.number, c.number);
      EXPECT_EQ(error.point, c.point);
    }
  }
}

TEST(CommandLine, PlaceIsReadAsTheLocalesText) {
  CommandLine line;
  line.place =
      "M\xC3\x9C"
      "NCHEN, BAYERN";  // U+00DC, code 0x9A of the PC set
  line.latitude = "48.1";
  line.longitude = "-11.6";
  const auto site = siteFromOptions(line, true);
  ASSERT_TRUE(std::holds_alternative<SiteLocation>(site));
  // The two bytes C3 9C have become the one byte 9A, so the stored name has 7 bytes where the
  // option had 8 before the comma.
  EXPECT_EQ(std::get<SiteLocation>(site).placeName,
            "M\x9A"
            "NCHEN");
  // Bytes that are no UTF-8, and a character the PC set lacks, are refused.
  for (const char* place : {"M\xC3, X", "\xE2\x82\xAC, EURO"}) {
    SCOPED_TRACE(place);
    // Latitude and longitude are kept from the accepted site, so only the place can be refused. In
    // the first value C3 opens a two-byte sequence but a comma follows; the second starts with a
    // well-formed euro sign, which the PC set does not hold.
    line.place = place;
    const auto refused = siteFromOptions(line, true);
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(refused));
    EXPECT_NE(std::get<CommandLineError>(refused).message.find("outside the PC character set"),
              std::string::npos);
  }
}

// A place with a control character, or longer than any answer, is refused; the message
// quotes it with its control bytes made visible and cut to a readable length.
TEST(CommandLine, PlaceWithControlsOrPastTheLongestAnswerIsRefused) {
  struct Case {
    std::string place;
    const char* message;
  } cases[] = {
      {"A\x1B[2JB, R",
       "kivron: --place 'A\\x1B[2JB, R': a control character (such as ESC or CR), which a "
       "listing cannot show"},
      {"A\rB, R",
       "kivron: --place 'A\\x0DB, R': a control character (such as ESC or CR), which a listing "
       "cannot show"},
      {"A\xC2\x9B"
       "2J, R",  // the C1 control CSI, in UTF-8
       "kivron: --place 'A\\xC2\\x9B2J, R': a control character (such as ESC or CR), which "
       "a listing cannot show"},
      {std::string(256, 'P') + ", R",
       "kivron: --place 'PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP...': longer than 255 "
       "characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    CommandLine line;
    line.place = c.place;
    line.latitude = "33.7";
    line.longitude = "95.5";
    const auto refused = siteFromOptions(line, true);
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(refused));
    EXPECT_EQ(std::get<CommandLineError>(refused).message, c.message);
  }
  CommandLine line;
  line.place = std::string(255, 'P') + ",\tR";  // a TAB is a blank, as in an answer
  line.latitude = "33.7";
  line.longitude = "95.5";
  EXPECT_TRUE(std::holds_alternative<SiteLocation>(siteFromOptions(line, true)));
}

TEST(CommandLine, HelpListsEveryOptionWithin80Columns) {
  const std::string help = helpText();
  for (const char* option : {"--place", "--latitude", "--longitude", "--printer", "--format",
                             "--sites", "--jobs", "--catalogue", "--help", "--version"}) {
    // The two spaces ask for the option at an indent; a mention after a single space in running
    // text does not count.
    EXPECT_NE(help.find(std::string("  ") + option), std::string::npos) << option;
  }
  std::istringstream lines(help);
  std::string row;
  while (std::getline(lines, row)) EXPECT_LE(row.size(), 80u) << row;
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(help.rfind("Usage: kivron", 0), 0u);
}

}  // namespace
}  // namespace kivron
