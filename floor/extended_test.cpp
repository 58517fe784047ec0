#include "floor/extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace kivron {
namespace {

// A value as sign, significand with its top bit set, and exponent: significand / 2^64 x
// 2^exponent. Zero is all clear; an infinity or a NaN is told by `special`.
struct Parts {
  bool negative = false;
  std::uint64_t significand = 0;
  int exponent = 0;
  char special = 0;  // 'i' infinity, 'n' NaN

  bool operator==(const Parts&) const = default;
};

std::string describe(const Parts& p) {
  char text[80];
  std::snprintf(text, sizeof text, "%c 0x%016llX x 2^%d %c", p.negative ? '-' : '+',
                static_cast<unsigned long long>(p.significand), p.exponent - 64,
                p.special == 0 ? ' ' : p.special);
  return text;
}

Parts partsOf(const SoftExtended& x) {
  Parts p;
  p.negative = x.negative();
  switch (x.kind()) {
    case SoftExtended::Kind::Zero:
      break;
    case SoftExtended::Kind::Finite:
      p.significand = x.significand();
      p.exponent = x.exponent();
      break;
    case SoftExtended::Kind::Infinite:
      p.special = 'i';
      break;
    case SoftExtended::Kind::NotANumber:
      p.negative = false;
      p.special = 'n';
      break;
  }
  return p;
}

#if KIVRON_EXTENDED_IS_LONG_DOUBLE
// The x87 format in memory: 64 significand bits (the integer bit explicit), then the sign
// and 15 exponent bits, little-endian.
Parts partsOf(long double x) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &x, sizeof x);
  Parts p;
  std::uint64_t significand = 0;
  std::memcpy(&significand, bytes, sizeof significand);
  const int signAndExponent = bytes[8] | (bytes[9] << 8);
  p.negative = (signAndExponent >> 15) != 0;
  const int biased = signAndExponent & 0x7FFF;
  if (biased == 0x7FFF) {
    p.special = (significand << 1) == 0 ? 'i' : 'n';
    if (p.special == 'n') p.negative = false;
    return p;
  }
  if (significand == 0) return p;
  if (biased == 0) {  // subnormal: significand x 2^-16445
    const int shift = std::countl_zero(significand);
    p.significand = significand << shift;
    p.exponent = -16445 + 64 - shift;
    return p;
  }
  p.significand = significand;
  p.exponent = biased - 16382;
  return p;
}
#endif

struct KnownCase {
  const char* name;
  Extended value;
  Parts expected;
};

// Results pinned to the bit, each as the x87 gives it: the rounding of every operation to 64
// bits, ties to even, the subnormals and the overflow of the x87's exponent range.
TEST(Extended, GivesTheX87ResultsToTheBit) {
  const Extended one = 1;
  const Extended two = 2;
  const Extended three = 3;
  const Extended ten = 10;
  const Extended least = extendedFromParts(1, -16445);
  const KnownCase cases[] = {
      {"1 / 3", one / three, {false, 0xAAAAAAAAAAAAAAABu, -1}},
      {"2 / 3", two / three, {false, 0xAAAAAAAAAAAAAAABu, 0}},
      {"-10 / 3", -ten / three, {true, 0xD555555555555555u, 2}},
      {"sqrt 2", extendedSqrt(two), {false, 0xB504F333F9DE6484u, 1}},
      {"1 + 2^-64, a tie, to even", one + extendedFromParts(1, -64), {false, 1ULL << 63, 1}},
      {"1 + 3 x 2^-65, above the tie",
       one + extendedFromParts(3, -65),
       {false, 0x8000000000000001u, 1}},
      {"remainder of 10 by twice the float PI",
       extendedRemainder(ten, two * 3.1415927f),
       {true, 0xA43F6C0000000000u, 2}},
      {"2^16383 x 2 overflows", extendedFromParts(1, 16383) * two, {false, 0, 0, 'i'}},
      {"-2^16383 x 2 overflows", extendedFromParts(1, 16383) * -two, {true, 0, 0, 'i'}},
      {"2^-16382 / 3 is subnormal, 62 bits",
       extendedFromParts(1, -16382) / three,
       {false, 0xAAAAAAAAAAAAAAACu, -16383}},
      {"half the least subnormal, a tie, to zero", least / two, {false, 0, 0}},
      {"three quarters of it, up to it", least * Extended{0.75}, {false, 1ULL << 63, -16444}},
      {"0 / 0", Extended{0} / Extended{0}, {false, 0, 0, 'n'}},
      {"1 / -0", one / Extended{-0.0}, {true, 0, 0, 'i'}},
  };
  for (const KnownCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(partsOf(c.value)), describe(c.expected));
  }
}

// The functions the look angles use, for arguments of the size they meet: the software type's
// are correctly rounded (the values below), the C library's x87 ones within two ulps of them.
// What the program keeps is the float, which is the same (the test below).
TEST(Extended, FunctionsAreWithinTwoUlpsOfTheCorrectlyRounded) {
  volatile float runtime = 1.0f;  // so that the compiler does not fold the calls itself
  const float one = runtime;
  const KnownCase cases[] = {
      {"sin 1", extendedSin(one), {false, 0xD76AA47848677021u, 0}},
      {"cos 1", extendedCos(one), {false, 0x8A51407DA8345C92u, 0}},
      {"tan 1", extendedTan(one), {false, 0xC75922E5F71D2DC5u, 1}},
      {"atan 1", extendedAtan(one), {false, 0xC90FDAA22168C235u, 0}},
      {"sin 3", extendedSin(one * 3), {false, 0x9081C36DB6AADA79u, -2}},
      {"cos of the float PI/2",
       extendedCos(one * 1.57079637050628662109375f),
       {true, 0xBBBD2E7B96766267u, -24}},
      {"tan 1.5", extendedTan(one * 1.5f), {false, 0xE19F6A85C43BBAD3u, 4}},
      {"atan 10", extendedAtan(one * 10), {false, 0xBC4DE960B0029C17u, 1}},
  };
  for (const KnownCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Parts got = partsOf(c.value);
    ASSERT_EQ(got.negative, c.expected.negative);
    ASSERT_EQ(got.exponent, c.expected.exponent);
    const std::uint64_t apart = got.significand > c.expected.significand
                                    ? got.significand - c.expected.significand
                                    : c.expected.significand - got.significand;
    EXPECT_LE(apart, KIVRON_EXTENDED_IS_LONG_DOUBLE ? 2u : 0u) << describe(got);
  }
}

// Into a double or a float the extended value is rounded once more, as a store of the x87
// rounds it: a value on a tie of the narrower type goes to even even where the exact sum it came
// from lay above the tie.
TEST(Extended, RoundsOnceMoreIntoDoubleAndFloat) {
  const Extended one = 1;
  EXPECT_EQ(static_cast<double>(one + extendedFromParts(1, -53)), 1.0);
  EXPECT_EQ(static_cast<double>(one + extendedFromParts(1, -53) + extendedFromParts(1, -63)),
            0x1.0000000000001p0);
  EXPECT_EQ(static_cast<double>(extendedFromParts(1, -1075) + extendedFromParts(1, -1140)), 0.0);
  EXPECT_EQ(static_cast<double>(extendedFromParts(3, -1076)), 0x1p-1074);
  EXPECT_EQ(static_cast<double>(extendedFromParts(1, 1024)),
            std::numeric_limits<double>::infinity());
  EXPECT_EQ(static_cast<float>(one + extendedFromParts(1, -24)), 1.0f);
  EXPECT_EQ(static_cast<float>(one + extendedFromParts(1, -24) + extendedFromParts(1, -60)),
            0x1.000002p0f);
  EXPECT_EQ(static_cast<float>(-extendedFromParts(1, -150)), -0.0f);
  EXPECT_TRUE(std::signbit(static_cast<float>(-extendedFromParts(1, -150))));
  EXPECT_EQ(static_cast<float>(extendedFromParts(1, 128)), std::numeric_limits<float>::infinity());
}

TEST(Extended, ComparesAsAnIeeeType) {
  const Extended nan = Extended{0} / Extended{0};
  const Extended small = extendedFromParts(1, -16445);
  EXPECT_TRUE(Extended{-0.0} == Extended{0});
  EXPECT_FALSE(Extended{-0.0} < Extended{0});
  EXPECT_TRUE(-small < Extended{0});
  EXPECT_TRUE(Extended{1} < Extended{1} + extendedFromParts(1, -63));
  EXPECT_TRUE(Extended{2} >= 2);
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
  EXPECT_FALSE(nan < 1 || nan > 1 || nan <= 1 || nan >= 1);
  EXPECT_TRUE(extendedIsNan(nan));
  EXPECT_FALSE(extendedIsNan(small));
}

#if KIVRON_EXTENDED_IS_LONG_DOUBLE && defined(KIVRON_HAVE_SOFT_EXTENDED)

// Where long double is the x87 format, the software type must give what the hardware gives.
// Operands: random significands with exponents over the whole range, so that results overflow,
// go subnormal and underflow as well as stay in range.
long double randomOperand(std::mt19937_64& random, int exponentSpread) {
  const std::uint64_t significand = random() | (std::uint64_t{1} << 63);
  const int exponent = static_cast<int>(random() % (2 * exponentSpread + 1)) - exponentSpread;
  long double x = std::ldexp(static_cast<long double>(significand), exponent - 64);
  return (random() & 1) != 0 ? -x : x;
}

SoftExtended soft(long double x) {
  const Parts p = partsOf(x);
  if (p.special == 'i') {
    return SoftExtended::fromStored(SoftExtended::Kind::Infinite, p.negative, 0, 0);
  }
  if (p.special == 'n')
    return SoftExtended::fromStored(SoftExtended::Kind::NotANumber, false, 0, 0);
  if (p.significand == 0)
    return SoftExtended::fromStored(SoftExtended::Kind::Zero, p.negative, 0, 0);
  return SoftExtended::fromStored(SoftExtended::Kind::Finite, p.negative, p.significand,
                                  p.exponent);
}

TEST(SoftExtended, ArithmeticEqualsTheX87ToTheBit) {
  std::mt19937_64 random(22);
  for (const int spread : {4, 70, 1100, 16500}) {
    for (int i = 0; i < 20000; ++i) {
      const long double a = randomOperand(random, spread);
      const long double b = randomOperand(random, spread);
      const SoftExtended x = soft(a);
      const SoftExtended y = soft(b);
      SCOPED_TRACE(describe(partsOf(a)) + " and " + describe(partsOf(b)));
      ASSERT_EQ(partsOf(x + y), partsOf(a + b)) << "sum";
      ASSERT_EQ(partsOf(x - y), partsOf(a - b)) << "difference";
      ASSERT_EQ(partsOf(x * y), partsOf(a * b)) << "product";
      ASSERT_EQ(partsOf(x / y), partsOf(a / b)) << "quotient";
      ASSERT_EQ(partsOf(extendedSqrt(extendedAbs(x))), partsOf(sqrtl(fabsl(a)))) << "root";
      if (spread <= 70) {
        ASSERT_EQ(partsOf(extendedRemainder(x, y)), partsOf(remainderl(a, b))) << "remainder";
      }
      ASSERT_EQ(x < y, a < b);
      ASSERT_EQ(x <= y, a <= b);
      ASSERT_EQ(x == y, a == b);
      ASSERT_EQ(x <= x, a <= a);
      ASSERT_EQ(-x < x, -a < a);
      const double narrow = static_cast<double>(a);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(x)),
                std::bit_cast<std::uint64_t>(narrow));
      ASSERT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(x)),
                std::bit_cast<std::uint32_t>(static_cast<float>(a)));
      ASSERT_EQ(partsOf(SoftExtended{narrow}), partsOf(static_cast<long double>(narrow)));
    }
  }
}

// The special values, every pair of them, compared and combined as the hardware does.
TEST(SoftExtended, SpecialValuesAsTheX87) {
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double specials[] = {0.0L,
                                  -0.0L,
                                  inf,
                                  -inf,
                                  std::numeric_limits<long double>::quiet_NaN(),
                                  1.0L,
                                  -1.0L,
                                  std::numeric_limits<long double>::denorm_min(),
                                  -std::numeric_limits<long double>::max(),
                                  std::numeric_limits<long double>::min()};
  for (const long double a : specials) {
    for (const long double b : specials) {
      SCOPED_TRACE(describe(partsOf(a)) + " and " + describe(partsOf(b)));
      const SoftExtended x = soft(a);
      const SoftExtended y = soft(b);
      EXPECT_EQ(x < y, a < b);
      EXPECT_EQ(x <= y, a <= b);
      EXPECT_EQ(x == y, a == b);
      EXPECT_EQ(x != y, a != b);
      EXPECT_EQ(partsOf(x + y), partsOf(a + b));
      EXPECT_EQ(partsOf(x * y), partsOf(a * b));
      EXPECT_EQ(partsOf(x / y), partsOf(a / b));
    }
  }
}

// The functions: MPFR's are correctly rounded, the C library's x87 ones are within two ulps.
// What the program keeps of them is a float, and those must be equal.
TEST(SoftExtended, FunctionsStoreTheX87FloatsAndDifferByTwoUlpsAtMost) {
  std::mt19937 random(22);
  std::uniform_real_distribution<float> angles(-4.0f, 4.0f);
  std::uniform_real_distribution<float> tangents(-100.0f, 100.0f);
  auto ulps = [](long double hardware, const SoftExtended& software) {
    const Parts h = partsOf(hardware);
    const Parts s = partsOf(software);
    if (h.negative != s.negative || h.exponent != s.exponent) return ~std::uint64_t{0};
    return h.significand > s.significand ? h.significand - s.significand
                                         : s.significand - h.significand;
  };
  int inexact = 0;
  for (int i = 0; i < 100000; ++i) {
    const float x = angles(random);
    const float t = tangents(random);
    const struct {
      const char* name;
      long double hardware;
      SoftExtended software;
    } results[] = {
        {"sin", sinl(x), extendedSin(SoftExtended{x})},
        {"cos", cosl(x), extendedCos(SoftExtended{x})},
        {"tan", tanl(x), extendedTan(SoftExtended{x})},
        {"atan", atanl(t), extendedAtan(SoftExtended{t})},
    };
    for (const auto& r : results) {
      SCOPED_TRACE(std::string(r.name) + " of " + std::to_string(x) + " / " + std::to_string(t));
      ASSERT_EQ(static_cast<float>(r.software), static_cast<float>(r.hardware));
      const std::uint64_t apart = ulps(r.hardware, r.software);
      ASSERT_LE(apart, 2u);
      inexact += apart != 0;
    }
  }
  RecordProperty("functionResultsApart", inexact);
}

#endif

}  // namespace
}  // namespace kivron
