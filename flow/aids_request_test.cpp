#include "flow/aids_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/command_line.h"
#include "tests/support/command_line_words.h"

namespace kivron {
namespace {

TEST(AidsRequest, OptionsThatRead) {
  using Action = CommandLine::Action;
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::optional<CalendarDate> date;  // none: today's, taken when the run starts
  };
  const Case kCases[] = {
      {{"--aids"}, Action::Dialogue, std::nullopt},
      {{"--aids", "--date", "2027-03-06"}, Action::Dialogue, CalendarDate{2027, 3, 6}},
      {{"--date", "2027-03-06", "--aids"}, Action::Dialogue, CalendarDate{2027, 3, 6}},
      {{"--aids", "--date=2028-02-29"}, Action::Dialogue, CalendarDate{2028, 2, 29}},
      {{"--aids", "--date", "1900-01-01"}, Action::Dialogue, CalendarDate{1900, 1, 1}},
      {{"--aids", "--date", "2100-12-31"}, Action::Dialogue, CalendarDate{2100, 12, 31}},
      // An unambiguous abbreviation, as getopt_long takes it for every long option.
      {{"--aid", "--dat", "2027-03-06"}, Action::Dialogue, CalendarDate{2027, 3, 6}},
      // With the site of the options and with a file of sites, in every format.
      {{"--aids", "--latitude", "33.7", "--longitude", "95.5"}, Action::Listing, std::nullopt},
      {{"--aids", "--date", "2026-12-24", "--latitude", "33.7", "--longitude", "95.5", "--printer"},
       Action::Listing,
       CalendarDate{2026, 12, 24}},
      {{"--aids", "--latitude", "33.7", "--longitude", "95.5", "--format", "svg"},
       Action::Listing,
       std::nullopt},
      {{"--sites", "-", "--aids", "--format", "csv", "--date", "2026-12-24"},
       Action::Sites,
       CalendarDate{2026, 12, 24}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const auto parsed = parseWords(c.arguments);
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed))
        << std::get<CommandLineError>(parsed).message;
    const CommandLine& line = std::get<CommandLine>(parsed);
    EXPECT_EQ(line.action, c.action);
    EXPECT_TRUE(line.aids);
    ASSERT_EQ(line.aidsDate.has_value(), c.date.has_value());
    if (c.date) {
      EXPECT_EQ(line.aidsDate->year, c.date->year);
      EXPECT_EQ(line.aidsDate->month, c.date->month);
      EXPECT_EQ(line.aidsDate->day, c.date->day);
    }
  }
}

TEST(AidsRequest, OptionsThatAreRefused) {
  const std::vector<std::vector<std::string>> kCases = {
      {"--date", "2027-03-06"},            // a date without the aids
      {"--aids", "--date"},                // no value
      {"--aids", "--date", "2027-3-6"},    // not YYYY-MM-DD
      {"--aids", "--date", "2027-02-29"},  // no such day
      {"--aids", "--date", "2027-13-01"},
      {"--aids", "--date", "1899-12-31"},  // beyond the sun's series
      {"--aids", "--date", "2101-01-01"},
      {"--aids", "--date", "2027-03-06x"},
      {"--aids", "--date", "+027-03-06"},
      {"--aids", "--date="},
      {"--aids", "extra"},
      {"--aids=yes"},  // the option takes no value
  };
  for (const std::vector<std::string>& arguments : kCases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    EXPECT_TRUE(std::holds_alternative<CommandLineError>(parseWords(arguments)));
  }
  // --help wins over the aids, as over everything else.
  const auto help = parseWords({"--help", "--aids"});
  ASSERT_TRUE(std::holds_alternative<CommandLine>(help));
  EXPECT_EQ(std::get<CommandLine>(help).action, CommandLine::Action::Help);
}

}  // namespace
}  // namespace kivron
