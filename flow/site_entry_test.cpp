#include "flow/site_entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "floor/fatal_error.h"

namespace kivron {
namespace {

enum class Page { Latitude, Longitude };

SiteAnswer readAnswer(Page page, const Text& answer) {
  return page == Page::Latitude ? readLatitudeAnswer(answer) : readLongitudeAnswer(answer);
}

// What each answer gives on its page. The hemisphere letters and the blank between digits
// are the cases that the conversion alone reads as a plausible wrong site (40S as 40 north,
// 76.5E as 76.5 west, "76 30" as 7630); the letters that agree with the sign, and blanks
// elsewhere, must still be read as before.
TEST(SiteEntry, LatitudeAndLongitudeAnswers) {
  using enum AnswerCheck;
  struct Case {
    Page page;
    const char* answer;
    AnswerCheck status;
    float degrees;  // when Accepted
  } cases[] = {
      // clang-format off
      {Page::Latitude,  "40S",        WrongHemisphere, 0},
      {Page::Latitude,  "-40S",       WrongHemisphere, 0},
      {Page::Latitude,  "40s",        WrongHemisphere, 0},
      {Page::Latitude,  "40 S",       WrongHemisphere, 0},
      {Page::Latitude,  "33.7SOUTH",  WrongHemisphere, 0},
      {Page::Latitude,  "40#S",       WrongHemisphere, 0},  // after a type mark, too
      {Page::Latitude,  "1E39S",      WrongHemisphere, 0},  // refused before it is stored
      {Page::Latitude,  "40N",        Accepted,        40},
      {Page::Latitude,  "40 N",       Accepted,        40},
      {Page::Latitude,  "40E",        Accepted,        40},  // E is no latitude's letter
      {Page::Latitude,  "40ES",       WrongHemisphere, 0},  // an exponent letter, then S
      {Page::Longitude, "76.5E",      WrongHemisphere, 0},
      {Page::Longitude, "76.5e",      WrongHemisphere, 0},
      {Page::Longitude, "76.5 E",     WrongHemisphere, 0},
      {Page::Longitude, "76.5EAST",   WrongHemisphere, 0},
      {Page::Longitude, "76.5E+",     WrongHemisphere, 0},
      {Page::Longitude, "76.5E#",     WrongHemisphere, 0},
      {Page::Longitude, "-5E",        WrongHemisphere, 0},
      {Page::Longitude, "76.5E1",     Accepted,        765},  // an exponent with its digit
      {Page::Longitude, "76.5 E 1",   Accepted,        765},
      {Page::Longitude, "&H1E",       Accepted,        30},   // a hexadecimal digit
      {Page::Longitude, "76.5W",      Accepted,        76.5f},
      {Page::Longitude, "76.5S",      Accepted,        76.5f},  // S is no longitude's letter
      {Page::Latitude,  "76 30",      SplitNumber,     0},
      {Page::Longitude, "76 30",      SplitNumber,     0},
      {Page::Latitude,  "7 6",        SplitNumber,     0},
      {Page::Longitude, "7 6",        SplitNumber,     0},
      {Page::Longitude, "76\t30",     SplitNumber,     0},
      {Page::Longitude, "1 000",      SplitNumber,     0},
      {Page::Longitude, "76.5 0",     SplitNumber,     0},
      {Page::Longitude, "76. 5",      Accepted,        76.5f},  // no digit before the blank
      {Page::Longitude, "76 30E",     SplitNumber,     0},
      {Page::Longitude, " 76.5 ",     Accepted,        76.5f},
      {Page::Latitude,  "- 40",       Accepted,        -40},
      {Page::Latitude,  "40N 30",     Accepted,        40},   // a letter between the digits
      // As before: empty, no number, out of range, 360 added once.
      {Page::Latitude,  "",           Empty,           0},
      {Page::Longitude, "",           Empty,           0},
      {Page::Latitude,  "N40",        NoNumber,        0},
      {Page::Longitude, "W",          NoNumber,        0},
      {Page::Latitude,  "S",          NoNumber,        0},
      {Page::Latitude,  "-91",        OutOfRange,      0},
      {Page::Latitude,  "90.00001",   OutOfRange,      0},
      {Page::Latitude,  "90.000001",  Accepted,        90},
      {Page::Latitude,  "-90",        Accepted,        -90},
      {Page::Longitude, "-76.5",      Accepted,        283.5f},
      {Page::Longitude, "-400",       Accepted,        -40},
      {Page::Longitude, "1E38",       Accepted,        1E38f},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page == Page::Latitude ? "latitude " : "longitude ") + "[" +
                 c.answer + "]");
    const SiteAnswer answer = readAnswer(c.page, c.answer);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.degrees, c.status == Accepted ? c.degrees : 0.0f);
  }
}

// The conversion's failures are raised at the failing point of their page; a refusal that
// comes first leaves nothing to raise.
TEST(SiteEntry, AnswersThatEndTheRun) {
  struct Case {
    Page page;
    const char* answer;
    ErrorNumber number;
    FailingPoint point;
  } cases[] = {
      // clang-format off
      {Page::Latitude,  "1E400",  ErrorNumber::Overflow,     FailingPoint::LatitudeConversion},
      {Page::Latitude,  "45.5%",  ErrorNumber::TypeMismatch, FailingPoint::LatitudeConversion},
      {Page::Latitude,  "1E39",   ErrorNumber::Overflow,     FailingPoint::LatitudeStore},
      {Page::Latitude,  "1E400S", ErrorNumber::Overflow,     FailingPoint::LatitudeConversion},
      {Page::Longitude, "1E400E", ErrorNumber::Overflow,     FailingPoint::LongitudeConversion},
      {Page::Longitude, "1E39",   ErrorNumber::Overflow,     FailingPoint::LongitudeStore},
      {Page::Longitude, "1 0.5%", ErrorNumber::TypeMismatch, FailingPoint::LongitudeConversion},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    try {
      readAnswer(c.page, c.answer);
      ADD_FAILURE() << "no failure raised";
    } catch (const FatalError& failure) {
      EXPECT_EQ(failure.number, c.number);
      EXPECT_EQ(static_cast<std::uint16_t>(failure.point), static_cast<std::uint16_t>(c.point));
    }
  }
}

}  // namespace
}  // namespace kivron
