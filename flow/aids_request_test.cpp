#include "flow/aids_request.h"

#include <gtest/gtest.h>

#include <vector>

namespace kivron {
namespace {

constexpr CalendarDate kToday = {2026, 12, 24};

std::optional<AidsRequest> read(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "kivron");
  return readAidsOptions(static_cast<int>(arguments.size()), arguments.data(), kToday);
}

TEST(AidsRequest, OptionsThatRead) {
  struct Case {
    std::vector<const char*> arguments;
    CalendarDate date;
  };
  const Case kCases[] = {
      {{"--aids"}, kToday},
      {{"--aids", "--date", "2027-03-06"}, {2027, 3, 6}},
      {{"--date", "2027-03-06", "--aids"}, {2027, 3, 6}},
      {{"--aids", "--date=2028-02-29"}, {2028, 2, 29}},
      {{"--aids", "--date", "1900-01-01"}, {1900, 1, 1}},
      {{"--aids", "--date", "2100-12-31"}, {2100, 12, 31}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.arguments.size() << " arguments, last " << c.arguments.back());
    const std::optional<AidsRequest> request = read(c.arguments);
    ASSERT_TRUE(request.has_value());
    EXPECT_TRUE(request->wanted);
    EXPECT_EQ(request->date.year, c.date.year);
    EXPECT_EQ(request->date.month, c.date.month);
    EXPECT_EQ(request->date.day, c.date.day);
  }
}

TEST(AidsRequest, OptionsThatAreRefused) {
  const std::vector<std::vector<const char*>> kCases = {
      {"--date", "2027-03-06"},            // a date without the aids
      {"--aids", "--aids"},                // twice
      {"--aids", "--date"},                // no value
      {"--aids", "--date", "2027-3-6"},    // not YYYY-MM-DD
      {"--aids", "--date", "2027-02-29"},  // no such day
      {"--aids", "--date", "2027-13-01"},
      {"--aids", "--date", "1899-12-31"},  // beyond the sun's series
      {"--aids", "--date", "2101-01-01"},
      {"--aids", "--date", "2027-03-06x"},
      {"--aids", "--date", "+027-03-06"},
      {"--aids", "--date", "2027-03-06", "--date", "2027-03-07"},
      {"--aids", "--date="},
      {"--aid"},
      {"--aids", "extra"},
      {"--help", "--aids"},
  };
  for (const std::vector<const char*>& arguments : kCases) {
    SCOPED_TRACE(testing::Message() << arguments.size() << " arguments, last " << arguments.back());
    EXPECT_FALSE(read(arguments).has_value());
  }
}

}  // namespace
}  // namespace kivron
