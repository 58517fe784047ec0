#include "user_files/site_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "user_files/file_text.h"

namespace kivron {
namespace {

// The hemisphere letters and the minutes past the marks typed after degrees, minutes and
// seconds: the same refusals as without a mark ("33.9S", "5E", "33 54"), in UTF-8 (the
// degree sign, the masculine ordinal, the primes) and in ASCII (' and "). What follows a mark
// otherwise is ignored, as any text after the number is.
TEST(SiteFields, HemisphereAndMinutesPastAngleMarks) {
  using enum AnswerCheck;
  struct Case {
    SiteField field;
    const char* answer;  // UTF-8
    AnswerCheck status;
    float degrees;  // when Accepted
  } cases[] = {
      // clang-format off
      {SiteField::Latitude,  "33.9\xC2\xB0S",             WrongHemisphere, 0},  // 33.9°S
      {SiteField::Latitude,  "33.9\xC2\xB0 s",            WrongHemisphere, 0},
      {SiteField::Latitude,  "33.9 \xC2\xB0 S",           WrongHemisphere, 0},
      {SiteField::Latitude,  "33.9\xC2\xBAS",             WrongHemisphere, 0},  // º
      {SiteField::Latitude,  "33.9'S",                    WrongHemisphere, 0},
      {SiteField::Latitude,  "33.9\"S",                   WrongHemisphere, 0},
      {SiteField::Latitude,  "33.9\xE2\x80\xB2S",         WrongHemisphere, 0},  // ′ prime
      {SiteField::Latitude,  "33.9\xE2\x80\xB3S",         WrongHemisphere, 0},  // ″
      {SiteField::Latitude,  "33.9\xC2\xB0'\"S",          WrongHemisphere, 0},
      {SiteField::Latitude,  "33\xC2\xB0" "54'S",         SecondNumber,    0},  // 33°54'S
      {SiteField::Latitude,  "33\xC2\xB0" "54'",          SecondNumber,    0},
      {SiteField::Latitude,  "33\xC2\xB0 54",             SecondNumber,    0},
      {SiteField::Latitude,  "33\xC2\xB0-54",             SecondNumber,    0},
      {SiteField::Latitude,  "33\xC2\xB0.5",              SecondNumber,    0},
      {SiteField::Latitude,  "33'54\"",                   SecondNumber,    0},
      {SiteField::Latitude,  "33\xE2\x80\xB2" "54",       SecondNumber,    0},
      {SiteField::Latitude,  "33.9\xC2\xB0",              Accepted,        33.9f},
      {SiteField::Latitude,  "33.9\xC2\xB0N",             Accepted,        33.9f},
      {SiteField::Latitude,  "33.9 \xC2\xB0 N",           Accepted,        33.9f},
      {SiteField::Latitude,  "-33.9\xC2\xB0",             Accepted,        -33.9f},
      // E is not a latitude's letter; what follows an N is ignored.
      {SiteField::Latitude,  "33.9\xC2\xB0" "E",          Accepted,        33.9f},
      {SiteField::Latitude,  "33.9\xC2\xB0N 5",           Accepted,        33.9f},
      {SiteField::Longitude, "5\xC2\xB0" "E",             WrongHemisphere, 0},  // 5°E
      {SiteField::Longitude, "5\xC2\xB0 e",               WrongHemisphere, 0},
      {SiteField::Longitude, "5'E",                       WrongHemisphere, 0},
      {SiteField::Longitude, "5\xE2\x80\xB3" "E",         WrongHemisphere, 0},
      {SiteField::Longitude, "95\xC2\xB0" "30'",          SecondNumber,    0},
      {SiteField::Longitude, "95\xC2\xB0" "30'W",         SecondNumber,    0},
      {SiteField::Longitude, "95.5\xC2\xB0W",             Accepted,        95.5f},
      {SiteField::Longitude, "95.5\xC2\xB0",              Accepted,        95.5f},
      {SiteField::Longitude, "-5\xC2\xB0",                Accepted,        355.0f},
      // S is not a longitude's letter.
      {SiteField::Longitude, "5\xC2\xB0S",                Accepted,        5.0f},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Text text;
    ASSERT_EQ(decodeUserText(c.answer, true, text), DecodeStatus::Decoded);
    SiteLocation site;
    ASSERT_EQ(acceptSiteField(c.field, text, site), c.status);
    if (c.status != Accepted) continue;
    EXPECT_EQ(c.field == SiteField::Latitude ? site.latitude : site.longitude, c.degrees);
    // Read byte for byte, as a single-byte locale reads it, an answer of ASCII marks alone
    // gives the same.
    if (std::string(c.answer).find('\xC2') != std::string::npos) continue;
    SiteLocation single;
    EXPECT_EQ(acceptSiteField(c.field, c.answer, single), c.status);
  }
  // The same in a single-byte locale for the ASCII marks of the refusals.
  for (const char* answer : {"33.9'S", "33.9\"S", "33'54\""}) {
    SCOPED_TRACE(answer);
    SiteLocation site;
    EXPECT_NE(acceptSiteField(SiteField::Latitude, answer, site), Accepted);
  }
  // The degree sign in the PC set itself (code 0xF8), as the dialogue holds it.
  SiteLocation site;
  EXPECT_EQ(acceptSiteField(SiteField::Latitude, "33.9\xF8S", site), WrongHemisphere);
  EXPECT_EQ(acceptSiteField(SiteField::Longitude,
                            "5\xF8"
                            "E",
                            site),
            WrongHemisphere);
  EXPECT_EQ(acceptSiteField(SiteField::Latitude,
                            "33\xF8"
                            "54",
                            site),
            SecondNumber);
}

TEST(SiteFields, PlaceAndRegionUpToTheLongestAnswer) {
  SiteLocation site;
  EXPECT_EQ(acceptSiteField(SiteField::Place, std::string(255, 'P') + ", R", site),
            AnswerCheck::Accepted);
  EXPECT_EQ(site.placeName, std::string(255, 'P'));
  EXPECT_EQ(acceptSiteField(SiteField::Place, std::string(256, 'P') + ", R", site),
            AnswerCheck::LongName);
  EXPECT_EQ(acceptSiteField(SiteField::Place, "P, " + std::string(256, 'R'), site),
            AnswerCheck::LongName);
}

}  // namespace
}  // namespace kivron
