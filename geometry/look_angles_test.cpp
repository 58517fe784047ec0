#include "geometry/look_angles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "floor/text_to_number.h"
#include "geometry/satellite_catalogue.h"

namespace kivron {
namespace {

// One catalogue pass for a site, made the way the driver makes it: both answers stored as
// floats, a negative longitude plus 360 once, entry 1 moved onto the site's own meridian.
struct SitePass {
  float latitude = 0.0f;  // as the pass leaves it
  float longitude = 0.0f;
  std::vector<CatalogueEntry> entries;
  std::vector<EntryEvaluation> evaluations;
  std::vector<EntrySteps> steps;

  const EntryEvaluation& of(int entryNumber) const { return evaluations.at(entryNumber - 1); }
  const EntrySteps& stepsOf(int entryNumber) const { return steps.at(entryNumber - 1); }
};

SitePass passOver(std::string_view latitudeText, std::string_view longitudeText) {
  SitePass pass;
  pass.latitude = storeSingle(textToNumber(latitudeText).value);
  pass.longitude = storeSingle(textToNumber(longitudeText).value);
  if (pass.longitude < 0) pass.longitude = storeSingle(Extended{pass.longitude} + 360);
  CatalogueReader reader;
  for (std::size_t i = 1; i <= kCatalogueEntryCount; ++i) {
    CatalogueEntry entry = reader.readEntry();
    if (i == 1) entry.longitude = pass.longitude;
    EntrySteps steps;
    pass.evaluations.push_back(
        evaluateEntry(pass.latitude, pass.longitude, latitudeText, entry, steps));
    pass.entries.push_back(entry);
    pass.steps.push_back(steps);
  }
  return pass;
}

std::uint32_t bitsOf(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// `value` rounded to as many decimals as `like` shows, for comparison with a stated figure.
std::string sameDecimals(float value, const std::string& like) {
  const std::size_t point = like.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(like.size() - point - 1);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
  return text;
}

enum class Quantity {
  Azimuth,
  Elevation,
  RangeMiles,
  RangeKm,
  Declination,
  D,
  X,
  B,
  S,
  T,
  A,  // working quantities
};

float quantityOf(const SitePass& pass, int entryNumber, Quantity quantity) {
  const EntryEvaluation& evaluation = pass.of(entryNumber);
  const EntrySteps& steps = pass.stepsOf(entryNumber);
  switch (quantity) {
    case Quantity::Azimuth:
      return evaluation.angles.azimuth;
    case Quantity::Elevation:
      return evaluation.angles.elevation;
    case Quantity::RangeMiles:
      return evaluation.angles.rangeMiles;
    case Quantity::RangeKm:
      return evaluation.angles.rangeKm;
    case Quantity::Declination:
      return evaluation.declination;
    case Quantity::D:
      return steps.difference;
    case Quantity::X:
      return steps.centralCosine;
    case Quantity::B:
      return steps.centralAngle;
    case Quantity::S:
      return steps.centralSine;
    case Quantity::T:
      return steps.elevationTangent;
    case Quantity::A:
      return steps.azimuthOffset;
  }
  return 0.0f;
}

struct Figure {
  const char* latitude;
  const char* longitude;
  int entry;
  Quantity quantity;
  const char* expected;  // as stated, to the decimals that count
};

using Q = Quantity;

const Figure kFigures[] = {
    // Latitude 40 at 76.5 west: three rows, the intermediates of "*GALAXY III", and the
    // lowest listed entry.
    {"40", "76.5", 1, Q::D, "0"},
    {"40", "76.5", 1, Q::Elevation, "43.723"},
    {"40", "76.5", 1, Q::Azimuth, "180.000"},
    {"40", "76.5", 1, Q::RangeMiles, "23292.2"},
    {"40", "76.5", 1, Q::RangeKm, "37485.4"},
    {"40", "76.5", 1, Q::Declination, "6.260"},
    {"40", "76.5", 32, Q::D, "-0.297"},
    {"40", "76.5", 32, Q::Elevation, "40.496"},
    {"40", "76.5", 32, Q::Azimuth, "205.437"},
    {"40", "76.5", 32, Q::RangeMiles, "23440.3"},
    {"40", "76.5", 32, Q::RangeKm, "37723.7"},
    {"40", "76.5", 32, Q::X, "0.73257"},
    {"40", "76.5", 32, Q::B, "0.74870"},
    {"40", "76.5", 32, Q::S, "0.68069"},
    {"40", "76.5", 32, Q::T, "0.85397"},
    {"40", "76.5", 32, Q::A, "25.437"},
    {"40", "76.5", 23, Q::D, "0.131"},
    {"40", "76.5", 23, Q::Elevation, "43.075"},
    {"40", "76.5", 23, Q::Azimuth, "168.425"},
    {"40", "76.5", 23, Q::RangeMiles, "23321.3"},
    {"40", "76.5", 23, Q::RangeKm, "37532.1"},
    {"40", "76.5", 2, Q::Elevation, "2.364"},
    // A southern site: bearings count from north.
    {"-33.9", "-151.2", 1, Q::Azimuth, "0.000"},
    {"-33.9", "-151.2", 1, Q::Elevation, "50.588"},
    {"-33.9", "-151.2", 1, Q::Declination, "5.497"},
    {"-33.9", "-151.2", 54, Q::A, "-43.390"},
    {"-33.9", "-151.2", 54, Q::Azimuth, "43.390"},
    {"-33.9", "-151.2", 54, Q::Elevation, "40.650"},
    {"-33.9", "-151.2", 56, Q::Azimuth, "284.451"},
    {"-33.9", "-151.2", 56, Q::Elevation, "11.860"},
    // On the equator the computation runs with 0.02 and the site counts as northern.
    {"0", "76.5", 1, Q::Elevation, "89.977"},
    {"0", "76.5", 1, Q::Azimuth, "180.000"},
    {"0", "76.5", 1, Q::Declination, "0.004"},
    // The sentinel seen from 5 degrees east of Greenwich (longitude -5, held as 355).
    {"45", "-5", 65, Q::Azimuth, "187.053"},
    {"45", "-5", 65, Q::Elevation, "37.929"},
    // PARIS, TEXAS: the values behind the listing's example rows.
    {"33.7", "95.5", 1, Q::Declination, "5.470"},
    {"33.7", "95.5", 32, Q::Azimuth, "176.399"},
    {"33.7", "95.5", 32, Q::Elevation, "50.756"},
    {"33.7", "95.5", 32, Q::RangeMiles, "23000.1"},
    {"33.7", "95.5", 32, Q::RangeKm, "37015.2"},
    {"33.7", "95.5", 41, Q::Azimuth, "200.632"},
    {"33.7", "95.5", 41, Q::Elevation, "48.807"},
    {"33.7", "95.5", 41, Q::RangeMiles, "23076.7"},
    {"33.7", "95.5", 41, Q::RangeKm, "37138.5"},
};

TEST(LookAngles, WorkedFiguresToTheirStatedDecimals) {
  for (const Figure& figure : kFigures) {
    const SitePass pass = passOver(figure.latitude, figure.longitude);
    SCOPED_TRACE(std::string("latitude ") + figure.latitude + ", longitude " + figure.longitude +
                 ", entry " + std::to_string(figure.entry) + " (" +
                 pass.entries[figure.entry - 1].label + "), quantity " +
                 std::to_string(static_cast<int>(figure.quantity)));
    ASSERT_EQ(pass.of(figure.entry).outcome, EntryOutcome::Listed);
    EXPECT_EQ(sameDecimals(quantityOf(pass, figure.entry, figure.quantity), figure.expected),
              figure.expected);
  }
}

enum class Expect { Listed, BelowHorizon, OutsideWindow, NotListed };

struct OutcomeRange {
  const char* latitude;
  const char* longitude;
  int first, last;  // entry numbers, inclusive
  Expect expected;
};

const OutcomeRange kOutcomes[] = {
    {"40", "76.5", 1, 53, Expect::Listed},
    {"40", "76.5", 54, 62, Expect::OutsideWindow},
    // Across Greenwich: ECS-1 and ECS-2 lie 89.5 and 86.5 degrees east, below the horizon;
    // the sentinel at 0 degrees is 76.5 east and above it (the driver drops its row).
    {"40", "76.5", 63, 64, Expect::BelowHorizon},
    {"40", "76.5", 65, 65, Expect::Listed},
    // Entry 1 stands lowest of all; from 81.3 degrees on it sinks below the horizon too.
    {"81.2", "76.5", 1, 1, Expect::Listed},
    {"-81.2", "76.5", 1, 1, Expect::Listed},
    {"81.3", "76.5", 1, 65, Expect::NotListed},
    {"-81.3", "76.5", 1, 65, Expect::NotListed},
    {"90", "76.5", 1, 65, Expect::NotListed},
    // Latitudes next to the equator give a full listing instead of "Division by zero".
    {"0", "76.5", 1, 53, Expect::Listed},
    {"0.01", "76.5", 1, 53, Expect::Listed},
    {"-0.01", "76.5", 1, 53, Expect::Listed},
    {"45", "-5", 2, 2, Expect::Listed},
    {"45.6", "57.5", 63, 64, Expect::Listed},
};

TEST(LookAngles, OutcomesOverTheCatalogue) {
  for (const OutcomeRange& range : kOutcomes) {
    const SitePass pass = passOver(range.latitude, range.longitude);
    for (int entry = range.first; entry <= range.last; ++entry) {
      SCOPED_TRACE(std::string("latitude ") + range.latitude + ", longitude " + range.longitude +
                   ", entry " + std::to_string(entry));
      const EntryOutcome outcome = pass.of(entry).outcome;
      switch (range.expected) {
        case Expect::Listed:
          EXPECT_EQ(outcome, EntryOutcome::Listed);
          break;
        case Expect::BelowHorizon:
          EXPECT_EQ(outcome, EntryOutcome::BelowHorizon);
          break;
        case Expect::OutsideWindow:
          EXPECT_EQ(outcome, EntryOutcome::OutsideWindow);
          break;
        case Expect::NotListed:
          EXPECT_NE(outcome, EntryOutcome::Listed);
          break;
      }
    }
  }
}

TEST(LookAngles, AtFortyNorthEveryListedEntrySharesOneDeclinationAndEntry2IsLowest) {
  const SitePass pass = passOver("40", "76.5");
  int lowest = 2;
  for (int entry = 2; entry <= 53; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    EXPECT_EQ(pass.of(entry).declination, pass.of(1).declination);
    if (pass.of(entry).angles.elevation < pass.of(lowest).angles.elevation) lowest = entry;
  }
  EXPECT_EQ(lowest, 2);
  // Without the meridian taken the short way, 54 to 65 would all stand outside the window.
  for (int entry = 54; entry <= 65; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    const float raw = pass.stepsOf(entry).rawDifference;
    EXPECT_FALSE(kLowerWindowBound < raw && raw < kUpperWindowBound);
  }
}

// Site 90 and satellite 0 are PI/2 of the float PI apart, exactly the bound: the window is
// open on both sides, so they stay outside it, while a hair inside goes on to the elevation.
TEST(LookAngles, WindowBoundsAreStrict) {
  struct Case {
    float siteLongitude;
    float satelliteLongitude;
    EntryOutcome expected;
  };
  const Case cases[] = {
      {90.0f, 0.0f, EntryOutcome::OutsideWindow},
      {0.0f, 90.0f, EntryOutcome::OutsideWindow},
      {90.0f, 1e-5f, EntryOutcome::BelowHorizon},
      {1e-5f, 90.0f, EntryOutcome::BelowHorizon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.siteLongitude) + " against " +
                 std::to_string(c.satelliteLongitude));
    float latitude = 0.0f;
    const EntryEvaluation evaluation =
        evaluateEntry(latitude, c.siteLongitude, "0", CatalogueEntry{"TEST", c.satelliteLongitude});
    EXPECT_EQ(evaluation.outcome, c.expected);
  }
  float latitude = 0.0f;
  EntrySteps steps;
  evaluateEntry(latitude, 90.0f, "0", CatalogueEntry{"TEST", 0.0f}, steps);
  EXPECT_EQ(steps.difference, kUpperWindowBound);
}

// The alignment point has D = 0 exactly, so its azimuth is exactly 180 (0 for the south),
// and a satellite on the site's own longitude gets exactly the same values.
TEST(LookAngles, SatelliteOnTheSiteMeridianGetsTheAlignmentPointValues) {
  for (const char* latitude : {"33.7", "-33.9"}) {
    SCOPED_TRACE(latitude);
    const SitePass pass = passOver(latitude, "93.5");  // the longitude of entry 32
    EXPECT_EQ(pass.stepsOf(1).difference, 0.0f);
    EXPECT_EQ(pass.of(1).angles.azimuth, latitude[0] == '-' ? 0.0f : 180.0f);
    EXPECT_EQ(bitsOf(pass.of(32).angles.azimuth), bitsOf(pass.of(1).angles.azimuth));
    EXPECT_EQ(bitsOf(pass.of(32).angles.elevation), bitsOf(pass.of(1).angles.elevation));
    EXPECT_EQ(bitsOf(pass.of(32).angles.rangeMiles), bitsOf(pass.of(1).angles.rangeMiles));
    EXPECT_EQ(bitsOf(pass.of(32).angles.rangeKm), bitsOf(pass.of(1).angles.rangeKm));
  }
}

TEST(LookAngles, KilometresComeFromTheStoredMiles) {
  const SitePass pass = passOver("40", "76.5");
  for (int entry = 1; entry <= 53; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    const LookAngles& angles = pass.of(entry).angles;
    EXPECT_EQ(angles.rangeKm, static_cast<float>(Extended{angles.rangeMiles} * kKilometresPerMile));
  }
}

// The typed text decides the hemisphere, not the stored latitude: "0" and "-0" are north
// although the computation ran with 0.02; "-0.01" is south and runs with -0.02.
TEST(LookAngles, HemisphereFollowsTheTypedLatitude) {
  struct Case {
    const char* text;
    float stored;
    float runsWith;
    float alignmentAzimuth;
  };
  const Case cases[] = {
      {"0", 0.0f, 0.02f, 180.0f},
      {"-0", -0.0f, 0.02f, 180.0f},
      {"0.01", 0.01f, 0.02f, 180.0f},
      {"-0.01", -0.01f, -0.02f, 0.0f},
      {"-33.9", -33.9f, -33.9f, 0.0f},
      {"33.7 N", 33.7f, 33.7f, 180.0f},
      // Too small for a float, the stored latitude is -0; the text says south, and so the
      // computation runs with -0.02.
      {"-1E-50", -0.0f, -0.02f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float latitude = c.stored;
    const CatalogueEntry alignmentPoint{"Alignment Point", 95.5f};
    const EntryEvaluation evaluation = evaluateEntry(latitude, 95.5f, c.text, alignmentPoint);
    ASSERT_EQ(evaluation.outcome, EntryOutcome::Listed);
    EXPECT_EQ(bitsOf(latitude), bitsOf(c.runsWith));
    EXPECT_EQ(evaluation.angles.azimuth, c.alignmentAzimuth);
  }
}

// A latitude whose float cosine is 1 would make entry 1's arc cosine divide by zero. The
// substitution must cover exactly those latitudes: the threshold 0.0139882276 and the cosine
// test have to agree on both sides of the boundary.
TEST(LookAngles, LatitudesWithCosineOneAreReplacedByTwoHundredthsWithTheirSign) {
  const float threshold = 0.0139882276f;
  const float aboveThreshold = std::nextafter(threshold, 1.0f);
  struct Case {
    float latitude;
    float expected;
  };
  const Case cases[] = {
      {0.0f, 0.02f},
      {-0.0f, 0.02f},  // a negative zero also becomes +0.02
      {std::numeric_limits<float>::denorm_min(), 0.02f},
      {0.01f, 0.02f},
      {-0.01f, -0.02f},
      {threshold, 0.02f},
      {-threshold, -0.02f},
      {aboveThreshold, aboveThreshold},
      {-aboveThreshold, -aboveThreshold},
      {0.02f, 0.02f},
      {-0.02f, -0.02f},
      {40.0f, 40.0f},
      {-90.0f, -90.0f},
  };
  for (const Case& c : cases) {
    char name[48];
    std::snprintf(name, sizeof name, "latitude %.10g", static_cast<double>(c.latitude));
    SCOPED_TRACE(name);
    EXPECT_EQ(bitsOf(substitutedLatitude(c.latitude)), bitsOf(c.expected));
    const float phi = storeSingle(degreesToRadians(c.latitude));
    const bool cosineIsOne = storeSingle(extendedCos(phi)) == 1.0f;
    EXPECT_EQ(cosineIsOne, bitsOf(substitutedLatitude(c.latitude)) != bitsOf(c.latitude));
  }
}

// Regression: a latitude typed below zero but too small for a float, stored as -0, ran with
// +0.02 while its bearings were counted for the south, so a satellite east of the site was
// listed to the west. It now runs with -0.02 and lists like -0.02; a zero typed as "-0.0"
// stays northern.
TEST(LookAngles, NegativeZeroFromASouthernTextListsLikeSouthernHundredths) {
  struct Case {
    const char* text;
    float expected;  // the latitude the pass ran with and kept
  };
  const Case cases[] = {
      {"-1E-50", -0.02f},
      {"-0.0", 0.02f},
      {"1E-50", 0.02f},
  };
  const SitePass southern = passOver("-0.02", "95.5");
  const SitePass northern = passOver("0.02", "95.5");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SitePass pass = passOver(c.text, "95.5");
    EXPECT_EQ(bitsOf(pass.latitude), bitsOf(c.expected));
    const SitePass& like = c.expected < 0 ? southern : northern;
    for (int entry = 1; entry <= 65; ++entry) {
      SCOPED_TRACE("entry " + std::to_string(entry));
      EXPECT_EQ(pass.of(entry).outcome, like.of(entry).outcome);
      EXPECT_EQ(bitsOf(pass.of(entry).angles.azimuth), bitsOf(like.of(entry).angles.azimuth));
    }
  }
  // On the equator at 95.5 west, a satellite west of 95.5 lies to the east of the site.
  const SitePass pass = passOver("-1E-50", "95.5");
  int eastward = 0;
  for (int entry = 2; entry <= 65; ++entry) {
    if (pass.of(entry).outcome != EntryOutcome::Listed) continue;
    if (pass.entries[static_cast<std::size_t>(entry - 1)].longitude >= 95.5f) continue;
    ++eastward;
    EXPECT_LT(pass.of(entry).angles.azimuth, 180.0f) << "entry " << entry;
  }
  EXPECT_GT(eastward, 10);
}

// Regression: 0.01 used to end the run with "Division by zero" at entry 1. Now the whole
// listing comes out, the same bit for bit as at 0.02 (with -0.01 as at -0.02), and the
// replacement stays for the rest of the pass.
TEST(LookAngles, LatitudeNextToZeroListsLikeTwoHundredths) {
  const char* pairs[][2] = {{"0.01", "0.02"}, {"-0.01", "-0.02"}, {"0", "0.02"}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair[0]);
    const SitePass near = passOver(pair[0], "76.5");
    const SitePass substitute = passOver(pair[1], "76.5");
    EXPECT_EQ(bitsOf(near.latitude), bitsOf(substitute.latitude));
    for (int entry = 1; entry <= 65; ++entry) {
      SCOPED_TRACE("entry " + std::to_string(entry));
      const EntryEvaluation& a = near.of(entry);
      const EntryEvaluation& b = substitute.of(entry);
      ASSERT_EQ(a.outcome, b.outcome);
      if (a.outcome != EntryOutcome::Listed) continue;
      EXPECT_EQ(bitsOf(a.angles.azimuth), bitsOf(b.angles.azimuth));
      EXPECT_EQ(bitsOf(a.angles.elevation), bitsOf(b.angles.elevation));
      EXPECT_EQ(bitsOf(a.angles.rangeMiles), bitsOf(b.angles.rangeMiles));
      EXPECT_EQ(bitsOf(a.declination), bitsOf(b.declination));
    }
  }
}

// Just above the threshold the float cosine is below 1 and the latitude is kept: entry 1
// still gets a row, with no division by zero.
TEST(LookAngles, LatitudeJustAboveTheThresholdIsKeptAndListed) {
  for (const float sign : {1.0f, -1.0f}) {
    float latitude = sign * std::nextafter(0.0139882276f, 1.0f);
    const float typed = latitude;
    const CatalogueEntry alignmentPoint{"Alignment Point", 76.5f};
    const EntryEvaluation evaluation =
        evaluateEntry(latitude, 76.5f, sign > 0 ? "0.0139882285" : "-0.0139882285", alignmentPoint);
    EXPECT_EQ(evaluation.outcome, EntryOutcome::Listed);
    EXPECT_EQ(bitsOf(latitude), bitsOf(typed));
  }
}

TEST(LookAngles, ArcCosineOfOneDividesByZero) {
  struct Case {
    float x;
    ErrorNumber error;
    FailingPoint point;
  };
  const Case cases[] = {
      {1.0f, ErrorNumber::DivisionByZero, FailingPoint::ArcCosineDivision},
      {-1.0f, ErrorNumber::DivisionByZero, FailingPoint::ArcCosineDivision},
      {std::nextafter(1.0f, 2.0f), ErrorNumber::IllegalFunctionCall, FailingPoint::EntryArithmetic},
      {-2.0f, ErrorNumber::IllegalFunctionCall, FailingPoint::EntryArithmetic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    try {
      arcCosine(c.x);
      ADD_FAILURE() << "no failure";
    } catch (const FatalError& failure) {
      EXPECT_EQ(failure.number, c.error);
      EXPECT_EQ(failure.point, c.point);
    }
  }
}

// The float PI is 4.4e-8 above the true pi, so the arc cosine stands above the true one by
// half of that everywhere; just below 1 the root is tiny but not zero.
TEST(LookAngles, ArcCosineIsHalfPiMinusTheArcTangent) {
  EXPECT_EQ(arcCosine(0.0f), Extended{kPi} / 2);
  const double offset = static_cast<double>(kPi) / 2 - std::acos(0.0);
  for (const float x : {std::nextafter(1.0f, 0.0f), 0.5f, -0.5f, 0.73257f, -0.99f}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(static_cast<double>(arcCosine(x)), std::acos(static_cast<double>(x)) + offset,
                1e-15);
  }
}

TEST(LookAngles, AngleConversionsUseTheFloatPi) {
  EXPECT_EQ(degreesToRadians(180.0f), Extended{kPi});
  EXPECT_EQ(radiansToDegrees(kPi), Extended{180});
  EXPECT_EQ(degreesToRadians(-90.0f), -Extended{kPi} / 2);
  // Multiplication first: 1 * PI / 180, not 1 * (PI / 180).
  EXPECT_EQ(degreesToRadians(1.0f), Extended{kPi} / 180);
}

TEST(LookAngles, ConstantsAreTheFloatsNearestToTheirValues) {
  EXPECT_EQ(static_cast<double>(kPi), 3.1415927410125732421875);
  EXPECT_EQ(static_cast<double>(kUpperWindowBound), 1.57079637050628662109375);
  EXPECT_EQ(static_cast<double>(kLowerWindowBound), -1.57079637050628662109375);
  EXPECT_EQ(static_cast<double>(kArcRadiusRatio), 6.610000133514404296875);
  EXPECT_EQ(static_cast<double>(kRangeCoefficient), 0.2949999868869781494140625);
  EXPECT_EQ(static_cast<double>(kKilometresPerMile), 1.6093499660491943359375);
  EXPECT_EQ(static_cast<double>(kZeroLatitudeSubstitute), 0.0199999995529651641845703125);
}

TEST(LookAngles, StoreIntoFloatRaisesOverflowWhenItWouldBeInfinite) {
  const Extended largest = std::numeric_limits<float>::max();
  const Extended halfUlp = 0x1p103;  // half the spacing of floats just below 2^128
  struct Case {
    const char* name;
    Extended value;
    bool overflows;
  };
  const Case cases[] = {
      {"largest float", largest, false},
      {"just below the rounding midpoint", largest + halfUlp * 0.999, false},
      {"the midpoint rounds to even, which is infinity", largest + halfUlp, true},
      {"1e39", 1e39, true},
      {"-1e39", -1e39, true},
      {"infinity (2^16384 overflows the extended type)", extendedFromParts(1, 16383) * 2, true},
      {"underflow is silent", 1e-50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      const float stored = storeSingle(c.value, FailingPoint::CatalogueNumber);
      EXPECT_FALSE(c.overflows) << "stored " << stored;
      EXPECT_TRUE(std::isfinite(stored));
    } catch (const FatalError& failure) {
      EXPECT_TRUE(c.overflows);
      EXPECT_EQ(failure.number, ErrorNumber::Overflow);
      EXPECT_EQ(failure.point, FailingPoint::CatalogueNumber);
    }
  }
}

TEST(LookAngles, HemisphereTextThatCannotBeConvertedFailsAtItsOwnPoint) {
  struct Case {
    const char* text;
    ErrorNumber error;
  };
  const Case cases[] = {{"1E400", ErrorNumber::Overflow}, {"1.5%", ErrorNumber::TypeMismatch}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float latitude = 40.0f;
    try {
      evaluateEntry(latitude, 76.5f, c.text, CatalogueEntry{"Alignment Point", 76.5f});
      ADD_FAILURE() << "no failure";
    } catch (const FatalError& failure) {
      EXPECT_EQ(failure.number, c.error);
      EXPECT_EQ(failure.point, FailingPoint::HemisphereConversion);
    }
  }
}

// A site prepared once and evaluated entry after entry must list exactly as a site that is
// prepared afresh for every entry, as the single-call form does: nothing an evaluation does
// may leak into the prepared quantities, and preparing the substituted latitude again (as a
// caller does after the write-back) must change nothing.
TEST(LookAngles, SitePreparedOnceListsLikeASitePreparedForEveryEntry) {
  const char* sites[][2] = {{"33.7", "95.5"},  {"-33.9", "-151.2"}, {"0", "76.5"},
                            {"-0.01", "76.5"}, {"-1E-50", "95.5"},  {"45.6", "57.5"},
                            {"81.2", "-5"}};
  for (const auto& site : sites) {
    SCOPED_TRACE(std::string(site[0]) + " " + site[1]);
    const SitePass pass = passOver(site[0], site[1]);
    const float latitude = storeSingle(textToNumber(site[0]).value);
    const SiteQuantities prepared = prepareSite(latitude, pass.longitude, site[0]);
    EXPECT_EQ(bitsOf(prepared.latitude), bitsOf(pass.latitude));
    const SiteQuantities again = prepareSite(prepared.latitude, pass.longitude, site[0]);
    EXPECT_EQ(bitsOf(again.latitude), bitsOf(prepared.latitude));
    EXPECT_EQ(bitsOf(again.declination), bitsOf(prepared.declination));
    for (int entry = 1; entry <= 65; ++entry) {
      SCOPED_TRACE("entry " + std::to_string(entry));
      const EntryEvaluation evaluation = evaluateEntry(prepared, pass.entries[entry - 1]);
      const EntryEvaluation& expected = pass.of(entry);
      ASSERT_EQ(evaluation.outcome, expected.outcome);
      EXPECT_EQ(bitsOf(evaluation.angles.azimuth), bitsOf(expected.angles.azimuth));
      EXPECT_EQ(bitsOf(evaluation.angles.elevation), bitsOf(expected.angles.elevation));
      EXPECT_EQ(bitsOf(evaluation.angles.rangeMiles), bitsOf(expected.angles.rangeMiles));
      EXPECT_EQ(bitsOf(evaluation.angles.rangeKm), bitsOf(expected.angles.rangeKm));
      EXPECT_EQ(bitsOf(evaluation.declination), bitsOf(expected.declination));
      if (evaluation.outcome == EntryOutcome::Listed) {
        EXPECT_EQ(bitsOf(evaluation.declination), bitsOf(prepared.declination));
      }
    }
  }
}

// A site's catalogue evaluated in one call gives each entry's exact-path evaluation, the
// entries that share a longitude with one of the two before them included; when an entry
// raises, the count says how many stand before it, and they are in place.
TEST(LookAngles, CatalogueInOneCallIsEveryEntrysExactEvaluation) {
  const char* sites[][2] = {{"33.7", "95.5"}, {"-33.9", "-151.2"}, {"0", "76.5"},
                            {"81.2", "-5"},   {"45.6", "57.5"},    {"-70", "180"}};
  for (const auto& site : sites) {
    SCOPED_TRACE(std::string(site[0]) + " " + site[1]);
    const SitePass pass = passOver(site[0], site[1]);
    const float latitude = storeSingle(textToNumber(site[0]).value);
    const SiteQuantities prepared = prepareSite(latitude, pass.longitude, site[0]);
    std::vector<EntryEvaluation> evaluations(pass.entries.size());
    std::size_t evaluated = 0;
    evaluateEntries(prepared, pass.entries, evaluations, evaluated);
    ASSERT_EQ(evaluated, pass.entries.size());
    for (std::size_t i = 0; i < evaluated; ++i) {
      SCOPED_TRACE("entry " + std::to_string(i + 1));
      const EntryEvaluation expected = evaluateEntryExact(prepared, pass.entries[i]);
      ASSERT_EQ(evaluations[i].outcome, expected.outcome);
      EXPECT_EQ(bitsOf(evaluations[i].angles.azimuth), bitsOf(expected.angles.azimuth));
      EXPECT_EQ(bitsOf(evaluations[i].angles.elevation), bitsOf(expected.angles.elevation));
      EXPECT_EQ(bitsOf(evaluations[i].angles.rangeMiles), bitsOf(expected.angles.rangeMiles));
      EXPECT_EQ(bitsOf(evaluations[i].angles.rangeKm), bitsOf(expected.angles.rangeKm));
      EXPECT_EQ(bitsOf(evaluations[i].declination), bitsOf(expected.declination));
    }
  }
  // 40 N at 1e-37 W: Greenwich overflows (FailuresAreRaisedAsByTheExactPath).
  const SiteQuantities site = prepareSite(40.0f, 1e-37f, "40");
  const std::vector<CatalogueEntry> entries = {{"TEN", 10.0f},
                                               {"TEN AGAIN", 10.0f},
                                               {"TWENTY", 20.0f},
                                               {"GREENWICH", 0.0f},
                                               {"LAST", 30.0f}};
  std::vector<EntryEvaluation> evaluations(entries.size());
  std::size_t evaluated = 0;
  try {
    evaluateEntries(site, entries, evaluations, evaluated);
    ADD_FAILURE() << "Greenwich did not raise";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number, ErrorNumber::Overflow);
  }
  ASSERT_EQ(evaluated, 3u);
  for (std::size_t i = 0; i < evaluated; ++i) {
    const EntryEvaluation expected = evaluateEntryExact(site, entries[i]);
    EXPECT_EQ(evaluations[i].outcome, expected.outcome);
    EXPECT_EQ(bitsOf(evaluations[i].angles.azimuth), bitsOf(expected.angles.azimuth));
  }
}

// Satellites across the 0/360 meridian from the site: the difference is taken the short
// way, so they are seen, on the side of the sky where they stand.
TEST(LookAngles, SatelliteAcrossTheMeridianIsSeenOnItsSide) {
  struct Case {
    const char* latitude;
    const char* longitude;
    int entry;
    bool west;  // the satellite lies west of the site
    const char* azimuth;
    const char* elevation;
  };
  const Case cases[] = {
      // Longitude -5 is held as 355: INTELSAT IV-FB at 1.0 lies 6 degrees further west.
      {"45", "-5", 2, true, "188.455", "37.824"},
      // ECS-1 at 347 and ECS-2 at 350 are 13 and 10 degrees east of Greenwich: low in the
      // east-south-east of a site at 57.5 west.
      {"45.6", "57.5", 63, false, "104.198", "4.836"},
      {"45.6", "57.5", 64, false, "106.486", "6.892"},
  };
  for (const Case& c : cases) {
    const SitePass pass = passOver(c.latitude, c.longitude);
    SCOPED_TRACE(std::string(c.latitude) + " " + c.longitude + " " +
                 pass.entries[c.entry - 1].label);
    const EntrySteps& steps = pass.stepsOf(c.entry);
    EXPECT_FALSE(kLowerWindowBound < steps.rawDifference &&
                 steps.rawDifference < kUpperWindowBound);
    EXPECT_EQ(steps.difference < 0, c.west);
    const EntryEvaluation& evaluation = pass.of(c.entry);
    ASSERT_EQ(evaluation.outcome, EntryOutcome::Listed);
    EXPECT_EQ(evaluation.angles.azimuth > 180, c.west);
    EXPECT_EQ(sameDecimals(evaluation.angles.azimuth, c.azimuth), c.azimuth);
    EXPECT_EQ(sameDecimals(evaluation.angles.elevation, c.elevation), c.elevation);
  }
}

// A longitude one turn too far, either way, names the same meridian: 400 works like 40 and
// -400 (held as -40) like 320, to well within the listing's decimals. Entry 21 at 50.0 lies
// exactly 90 degrees from 320, where the last bit decides between outside the window and
// below the horizon; either way it gets no row.
TEST(LookAngles, LongitudeOneTurnOffWorksLikeItsMeridian) {
  const char* pairs[][2] = {{"400", "40"}, {"-400", "320"}, {"760", "40"}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(std::string(pair[0]) + " against " + pair[1]);
    const SitePass far = passOver("45", pair[0]);
    const SitePass near = passOver("45", pair[1]);
    for (int entry = 2; entry <= 65; ++entry) {
      SCOPED_TRACE("entry " + std::to_string(entry));
      const bool listed = far.of(entry).outcome == EntryOutcome::Listed;
      ASSERT_EQ(listed, near.of(entry).outcome == EntryOutcome::Listed);
      if (!listed) continue;
      EXPECT_NEAR(far.of(entry).angles.azimuth, near.of(entry).angles.azimuth, 2e-4);
      EXPECT_NEAR(far.of(entry).angles.elevation, near.of(entry).angles.elevation, 2e-4);
      EXPECT_NEAR(far.of(entry).angles.rangeMiles, near.of(entry).angles.rangeMiles, 0.01);
    }
  }
}

// Recorded from the computation as it stood before the meridian was taken the short way:
// for PARIS, TEXAS no satellite lies across Greenwich, so every listed value must keep its
// exact bits.
struct RecordedRow {
  int entry;
  std::uint32_t azimuth, elevation, rangeMiles, rangeKm;
};

const RecordedRow kParisTexas[] = {
    {1, 0x43340000, 0x424B4278, 0x46B3ABA6, 0x4710938C},   // Alignment Point
    {9, 0x42C04FAC, 0x3EDD996E, 0x46C9EF53, 0x47227DEF},   // INTELSAT V
    {10, 0x42C29966, 0x4005D01B, 0x46C90B98, 0x4721C6AF},  // INTELSAT V-F6
    {11, 0x42C61473, 0x4092ABE4, 0x46C7B7A4, 0x4720B522},  // INTELSAT IVA-F4
    {12, 0x42C7D894, 0x40BA9D32, 0x46C70EAC, 0x47202D2B},  // MARECS 2
    {13, 0x42C9A1C1, 0x40E29546, 0x46C66688, 0x471FA5DF},  // INTELSAT VA F10
    {14, 0x42CA3B5A, 0x40EFE8FD, 0x46C62EB2, 0x471F78F1},  // RADUGA 7
    {15, 0x42CB7077, 0x410548A0, 0x46C5BF5A, 0x471F1F58},  // MARECS A
    {16, 0x42CD453A, 0x411946FB, 0x46C51942, 0x471E99B1},  // INTELSAT VA F11
    {17, 0x42D1A58D, 0x4147E63C, 0x46C39A9C, 0x471D65C9},  // INTELSAT IVA-F1
    {18, 0x42D630ED, 0x417667F2, 0x46C22423, 0x471C3875},  // INTELSAT V-F4
    {19, 0x42DF2F1C, 0x41A60D5D, 0x46BF87D2, 0x471A1EAE},  // TDRS A
    {20, 0x42E9E646, 0x41D349F0, 0x46BCE96C, 0x4718033A},  // FINANSAT II
    {21, 0x42ED33CC, 0x41DFF33A, 0x46BC34F6, 0x47177204},  // INTELSAT IV-F1
    {22, 0x42F263EE, 0x41F2A6AB, 0x46BB308F, 0x4716A07A},  // INTELSAT V-F8
    {23, 0x430A0EA7, 0x422681E0, 0x46B6B6F3, 0x471306A2},  // SPACENET II
    {24, 0x430DEA5A, 0x422DAA0D, 0x46B613EB, 0x47128372},  // SATCOM IIR
    {25, 0x4310A093, 0x42321D87, 0x46B5B138, 0x47123406},  // GALAXY II
    {26, 0x431B0267, 0x423F4C1C, 0x46B4994B, 0x471152C6},  // GE K-2 (KU)
    {27, 0x431C9A21, 0x4240D5C5, 0x46B479DD, 0x4711397C},  // SATCOM IV
    {28, 0x4321875B, 0x4244DD43, 0x46B428BC, 0x4710F833},  // GE K-1 (KU)
    {29, 0x4321875B, 0x4244DD43, 0x46B428BC, 0x4710F833},  // TELSTAR 302
    {30, 0x4324ECBF, 0x42470959, 0x46B3FDBD, 0x4710D59A},  // SPACENET 3
    {31, 0x432BED40, 0x424A1034, 0x46B3C2B4, 0x4710A619},  // SBS-4 (KU)
    {32, 0x4330660F, 0x424B05C5, 0x46B3B035, 0x47109737},  // *GALAXY III
    {33, 0x43331951, 0x424B3EAB, 0x46B3ABEF, 0x471093C7},  // SBS-3 (KU)
    {34, 0x4334E6AE, 0x424B3EAB, 0x46B3ABEF, 0x471093C7},  // TELSTAR 301
    {35, 0x433A4A60, 0x424A88E2, 0x46B3B999, 0x47109EC6},  // *GALAXY IV (KU)
    {36, 0x433DD85E, 0x424979E9, 0x46B3CE13, 0x4710AF40},  // SPACENET 4
    {37, 0x433A4A60, 0x424A88E2, 0x46B3B999, 0x47109EC6},  // SBS-6 (KU)
    {38, 0x43415923, 0x4247F607, 0x46B3EB99, 0x4710C702},  // GSTAR 1 (KU)
    {39, 0x4344C890, 0x424600E7, 0x46B4121F, 0x4710E601},  // GSTAR 2 (KU)
    {40, 0x4343EE89, 0x42468891, 0x46B407A6, 0x4710DD94},  // ANIK D1
    {41, 0x4348A1E7, 0x42433A88, 0x46B44974, 0x47111287},  // ANIK C-1 (KU)
    {42, 0x434DC6F2, 0x423E7E5B, 0x46B4A9D3, 0x47116014},  // ANIK D2
    {43, 0x43525A7C, 0x423934FC, 0x46B5184E, 0x4711B8FA},  // MORELOS F1
    {44, 0x4356AD54, 0x42332F48, 0x46B599D2, 0x47122132},  // MORELOS F2
    {45, 0x435B65F4, 0x422B56FC, 0x46B64849, 0x4712AD95},  // SPACENET 1
    {46, 0x435F2CA4, 0x42240146, 0x46B6F131, 0x4713357F},  // TELSTAR 303
    {47, 0x43618F09, 0x421ED769, 0x46B76B63, 0x471397D3},  // GALAXY 5
    {48, 0x4364F245, 0x4216BCB0, 0x46B8308B, 0x47143679},  // ASC 1
    {49, 0x43681F39, 0x420E420B, 0x46B905AD, 0x4714E1F9},  // SATCOM C-3
    {50, 0x436A2139, 0x42086CF6, 0x46B99C40, 0x47155B23},  // GALAXY I
    {51, 0x436C0E68, 0x420277B6, 0x46BA3952, 0x4715D987},  // SATCOM C-4
    {52, 0x436DE818, 0x41F8CBCE, 0x46BADCA3, 0x47165CF2},  // SATCOM C-1
    {53, 0x43730CDD, 0x41D349F0, 0x46BCE96C, 0x4718033A},  // AURORA 1
};
constexpr std::uint32_t kParisTexasDeclination = 0x40AF0D52;

TEST(LookAngles, SiteWithNothingAcrossTheMeridianKeepsEveryBit) {
  const SitePass pass = passOver("33.7", "95.5");
  std::vector<int> listed;
  for (int entry = 1; entry <= 65; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    const EntrySteps& steps = pass.stepsOf(entry);
    // Every difference within -PI..PI is left untouched. Those taken the short way (entries
    // 57 to 65, from 279 to 360 degrees west) stay outside the window, now east of the site.
    const auto inWindow = [](float d) { return kLowerWindowBound < d && d < kUpperWindowBound; };
    if (std::fabs(steps.rawDifference) <= kPi) {
      EXPECT_EQ(bitsOf(steps.difference), bitsOf(steps.rawDifference));
    } else {
      EXPECT_FALSE(inWindow(steps.rawDifference));
      EXPECT_FALSE(inWindow(steps.difference));
      EXPECT_EQ(pass.of(entry).outcome, EntryOutcome::OutsideWindow);
    }
    if (pass.of(entry).outcome == EntryOutcome::Listed) listed.push_back(entry);
  }
  ASSERT_EQ(listed.size(), std::size(kParisTexas));
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const RecordedRow& row = kParisTexas[i];
    SCOPED_TRACE("entry " + std::to_string(row.entry));
    ASSERT_EQ(listed[i], row.entry);
    const EntryEvaluation& evaluation = pass.of(row.entry);
    EXPECT_EQ(bitsOf(evaluation.angles.azimuth), row.azimuth);
    EXPECT_EQ(bitsOf(evaluation.angles.elevation), row.elevation);
    EXPECT_EQ(bitsOf(evaluation.angles.rangeMiles), row.rangeMiles);
    EXPECT_EQ(bitsOf(evaluation.angles.rangeKm), row.rangeKm);
    EXPECT_EQ(bitsOf(evaluation.declination), kParisTexasDeclination);
  }
}

// --- The fast path and the exact path --------------------------------------------------------

// Every stored working quantity, by the name the steps give it.
const std::pair<const char*, float EntrySteps::*> kStoredQuantities[] = {
    {"lambda s", &EntrySteps::satelliteLongitude},
    {"lambda o", &EntrySteps::siteLongitude},
    {"phi", &EntrySteps::latitude},
    {"first D", &EntrySteps::rawDifference},
    {"D", &EntrySteps::difference},
    {"X", &EntrySteps::centralCosine},
    {"B", &EntrySteps::centralAngle},
    {"S", &EntrySteps::centralSine},
    {"T", &EntrySteps::elevationTangent},
    {"E", &EntrySteps::elevationRadians},
    {"Q", &EntrySteps::azimuthCotangent},
    {"R", &EntrySteps::azimuthTangent},
    {"A", &EntrySteps::azimuthOffset},
};
static_assert(std::size(kStoredQuantities) * sizeof(float) == sizeof(EntrySteps));

// Everything one evaluation gives, both ways from the same untouched working quantities: the
// failure raised, or the outcome and every float, those of steps never reached included.
struct PathRun {
  bool served = false;  // the fast path alone gave the evaluation
  std::optional<FatalError> failure;
  EntryEvaluation evaluation;
  EntrySteps steps;
};

template <typename Evaluate>
PathRun runPath(Evaluate evaluate) {
  PathRun run;
  for (const auto& quantity : kStoredQuantities) {
    run.steps.*quantity.second = std::bit_cast<float>(std::uint32_t{0x7FC0DEAD});  // never stored
  }
  try {
    run.evaluation = evaluate(run.steps);
  } catch (const FatalError& failure) {
    run.failure = failure;
  }
  return run;
}

void expectSameRun(const PathRun& a, const PathRun& b) {
  ASSERT_EQ(a.failure.has_value(), b.failure.has_value());
  if (a.failure) {
    EXPECT_EQ(a.failure->number, b.failure->number);
    EXPECT_EQ(a.failure->point, b.failure->point);
  } else {
    EXPECT_EQ(a.evaluation.outcome, b.evaluation.outcome);
    EXPECT_EQ(bitsOf(a.evaluation.angles.azimuth), bitsOf(b.evaluation.angles.azimuth));
    EXPECT_EQ(bitsOf(a.evaluation.angles.elevation), bitsOf(b.evaluation.angles.elevation));
    EXPECT_EQ(bitsOf(a.evaluation.angles.rangeMiles), bitsOf(b.evaluation.angles.rangeMiles));
    EXPECT_EQ(bitsOf(a.evaluation.angles.rangeKm), bitsOf(b.evaluation.angles.rangeKm));
    EXPECT_EQ(bitsOf(a.evaluation.declination), bitsOf(b.evaluation.declination));
  }
  for (const auto& [name, quantity] : kStoredQuantities) {
    EXPECT_EQ(bitsOf(a.steps.*quantity), bitsOf(b.steps.*quantity)) << name;
  }
}

// evaluateEntry (fast, exact where it declines) against evaluateEntryExact alone.
PathRun expectPathsAgree(const SiteQuantities& site, const CatalogueEntry& entry) {
  const PathRun exact =
      runPath([&](EntrySteps& steps) { return evaluateEntryExact(site, entry, steps); });
  const PathRun mixed =
      runPath([&](EntrySteps& steps) { return evaluateEntry(site, entry, steps); });
  expectSameRun(mixed, exact);
  PathRun result = exact;
  EntrySteps steps;
  try {
    result.served = evaluateEntryFast(site, entry, steps).has_value();
  } catch (const FatalError&) {
    // Raised in a step both paths share: not served.
  }
  return result;
}

// The whole catalogue, plus satellites on Greenwich from both sides and round the date line,
// from sites where the steps change character: the poles, the equator and its substitute,
// the date line, southern sites, the edge of the horizon.
TEST(LookAngles, FastPathGivesTheExactPathsEveryFloat) {
  struct Site {
    const char* latitude;
    const char* longitude;
  };
  const Site sites[] = {
      {"90", "76.5"},
      {"-90", "0"},
      {"89.99", "180"},
      {"0", "76.5"},
      {"-1E-50", "95.5"},
      {"0.01", "0"},
      {"0.0139882285", "-0.0001"},
      {"40", "76.5"},
      {"33.7", "95.5"},
      {"-33.9", "-151.2"},
      {"45", "-5"},
      {"-45.6", "180"},
      {"81.2", "-180"},
      {"-81.3", "359.99"},
      {"12.5", "-179.99"},
  };
  const float extraLongitudes[] = {0.0f, -0.0f, 359.99f, 180.0f, 179.99f, 180.01f, 1e-30f};
  for (const Site& where : sites) {
    SCOPED_TRACE(std::string("latitude ") + where.latitude + ", longitude " + where.longitude);
    float latitude = storeSingle(textToNumber(where.latitude).value);
    float longitude = storeSingle(textToNumber(where.longitude).value);
    if (longitude < 0) longitude = storeSingle(Extended{longitude} + 360);
    const SiteQuantities site = prepareSite(latitude, longitude, where.latitude);
    std::vector<CatalogueEntry> entries;
    CatalogueReader reader;
    for (std::size_t i = 1; i <= kCatalogueEntryCount; ++i) entries.push_back(reader.readEntry());
    entries.front().longitude = longitude;
    for (const float extra : extraLongitudes) entries.push_back({"EXTRA", extra});
    int served = 0;
    for (const CatalogueEntry& entry : entries) {
      SCOPED_TRACE(entry.label + " at " + std::to_string(entry.longitude));
      served += expectPathsAgree(site, entry).served;
    }
    // A fast path that declined everything would agree as well, and be of no use.
    EXPECT_GT(served, 0);
  }
}

// At 40 N, 76.5 W a satellite at 61.8586502 W has T = 0x3F60F1FA, whose arc tangent lies
// within 2^-36 of a midpoint between two floats: the double cannot tell which float the
// extended value rounds to, so the entry goes to the exact path and lists as it does there.
// The other cases decline where either path would be noisy or the arithmetic fails.
TEST(LookAngles, FastPathDeclinesNearARoundingBoundaryAndTheExactPathDecides) {
  const SiteQuantities site = prepareSite(40.0f, 76.5f, "40");
  const CatalogueEntry nearBoundary{"NEAR", std::bit_cast<float>(std::uint32_t{0x42776F42})};
  EntrySteps steps;
  EXPECT_FALSE(evaluateEntryFast(site, nearBoundary, steps).has_value());
  EXPECT_EQ(bitsOf(steps.elevationTangent), 0x3F60F1FAu);
  EXPECT_FALSE(angleOfTangentFast(steps.elevationTangent).has_value());
  const PathRun run = expectPathsAgree(site, nearBoundary);
  ASSERT_EQ(run.evaluation.outcome, EntryOutcome::Listed);
  EXPECT_EQ(bitsOf(run.steps.elevationRadians),
            bitsOf(storeSingle(extendedAtan(run.steps.elevationTangent))));

  // Regression guard: the arc tangent of T = 0x3D8D6B23 in double precision rounds to the
  // float below the one the exact path stores (0x3D8D31C2 against 0x3D8D31C3); it lies next
  // to the midpoint of the two, and a fast path without the clearance would store the wrong one.
  const float hardTangent = std::bit_cast<float>(std::uint32_t{0x3D8D6B23});
  EXPECT_EQ(bitsOf(angleOfTangentExact(hardTangent)), 0x3D8D31C3u);
  EXPECT_FALSE(angleOfTangentFast(hardTangent).has_value());

  struct Decline {
    const char* why;
    bool declined;
  };
  float s = 0.0f;
  float t = 0.0f;
  const float horizonAngle = std::acos(1 / kArcRadiusRatio);  // cos B = 1 / 6.61
  const Decline declines[] = {
      {"X next to 1: B tiny", !centralAngleFast(0.999f)},
      {"X = 1: the arc cosine divides by zero", !centralAngleFast(1.0f)},
      {"X beyond 1", !centralAngleFast(1.5f)},
      {"B tiny: 1 - cos(B)^2 cancels", !sineAndTangentFast(0.01f, s, t)},
      {"B next to PI", !sineAndTangentFast(3.1f, s, t)},
      {"B on the horizon: cos B - 1 / 6.61 cancels", !sineAndTangentFast(horizonAngle, s, t)},
      {"T = 0", !angleOfTangentFast(0.0f)},
      {"T NaN", !angleOfTangentFast(std::numeric_limits<float>::quiet_NaN())},
      {"D infinite", !differenceWithinHalfTurnFast(std::numeric_limits<float>::infinity())},
  };
  for (const Decline& decline : declines) {
    SCOPED_TRACE(decline.why);
    EXPECT_TRUE(decline.declined);
  }
}

// What the arithmetic raises, it raises through evaluateEntry as through the exact path,
// with the same working quantities stored before it. A site on the equator with no
// substitute (as SiteQuantities holds it before prepareSite) gives X = 1; a site longitude
// of 1e-37 degrees with a satellite on Greenwich gives a D so small that Q overflows.
TEST(LookAngles, FailuresAreRaisedAsByTheExactPath) {
  struct Case {
    const char* name;
    SiteQuantities site;
    float satelliteLongitude;
    ErrorNumber error;
    FailingPoint point;
  };
  const Case cases[] = {
      {"on the equator, on the meridian", SiteQuantities{}, 0.0f, ErrorNumber::DivisionByZero,
       FailingPoint::ArcCosineDivision},
      {"on the equator, next to the meridian", SiteQuantities{}, 1e-5f, ErrorNumber::DivisionByZero,
       FailingPoint::ArcCosineDivision},
      {"40 N at 1e-37 W, Greenwich", prepareSite(40.0f, 1e-37f, "40"), 0.0f, ErrorNumber::Overflow,
       FailingPoint::EntryArithmetic},
      {"-40 N at 1e-37 W, Greenwich", prepareSite(-40.0f, 1e-37f, "-40"), 0.0f,
       ErrorNumber::Overflow, FailingPoint::EntryArithmetic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PathRun run = expectPathsAgree(c.site, CatalogueEntry{"TEST", c.satelliteLongitude});
    ASSERT_TRUE(run.failure.has_value());
    EXPECT_EQ(run.failure->number, c.error);
    EXPECT_EQ(run.failure->point, c.point);
  }
}

}  // namespace
}  // namespace kivron
