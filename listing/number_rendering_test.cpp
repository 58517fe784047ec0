/*
 * Checks the decimal form, the half-up rounding, the mask parser and the rendered texts against
 * literal tables and against a second computation. Expected forms of swept floats come from
 * printf's long expansion, so they share no arithmetic with toDecimalForm; expectExactForm joins
 * the two and counts its comparisons, which lets a sweep show that it ran. The tables of free and
 * masked texts go through both the public entry and the exact path, and a separate test compares
 * those two at the edges of the fast domain. Random sweeps use fixed seeds, so a failure repeats,
 * and the tests share only constant tables.
 */
#include "listing/number_rendering.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>

namespace kivron {
namespace {

// Rendering keeps everything in place: no member that could own heap storage.
static_assert(std::is_trivially_copyable_v<NumberText>);
static_assert(std::is_trivially_copyable_v<DecimalForm>);

// Copies the characters because view() points into `t`: a string kept by a test, such as
// fieldText, outlives the temporary NumberText it came from.
std::string text(const NumberText& t) {
  return std::string(t.view());
}

// The digits read as a whole number, without a point after the first: 5.05f gives
// "+5050000190734863e-15".
std::string describe(const DecimalForm& form) {
  return std::string(form.negative ? "-" : "+") + form.digits + "e" + std::to_string(form.exponent);
}

// Takes at most 16 digits, already without leading or trailing zeros; nothing is normalised here.
// The extra byte copied is the terminating NUL, which the string comparisons of `digits` depend on
// when roundDigits returns the form unchanged.
DecimalForm makeForm(bool negative, const char* digits, int exponent) {
  DecimalForm form;
  form.negative = negative;
  form.count = static_cast<int>(std::strlen(digits));
  std::memcpy(form.digits, digits, static_cast<std::size_t>(form.count) + 1);
  form.exponent = exponent;
  return form;
}

// ---------------------------------------------------------------------------------------
// Decimal form

struct FormCase {
  float value;
  const char* digits;
  int exponent;
  bool negative;
  const char* why;
};

// The exponent belongs to the last digit kept, so it moves when zeros are dropped: 0.45f rounds to
// 4499999880790710 x 10^-16, and losing its last zero leaves 449999988079071 x 10^-15.
const FormCase kFormCases[] = {
    {0.0f, "0", 0, false, "zero"},
    {-0.0f, "0", 0, false, "negative zero is zero"},
    {1.0f, "1", 0, false, "trailing zeros dropped"},
    {-1.5f, "15", -1, true, "a negative value"},
    {180.0f, "18", 1, false, "a whole number"},
    {5.05f, "5050000190734863", -15, false, "held as 5.05000019073486328125"},
    {0.45f, "449999988079071", -15, false, "held as 0.449999988079071044921875"},
    {0x1p-24f, "5960464477539063", -23, false, "5.9604644775390625e-8: a tie, rounded up"},
    {FLT_MAX, "3402823466385289", 23, false, "the largest float, 17th digit 5"},
    {0x1p-149f, "1401298464324817", -60, false, "the smallest subnormal"},
    {1e10f, "1", 10, false, "an exact power of ten"},
};

TEST(NumberRendering, DecimalFormOfListedValues) {
  for (const FormCase& c : kFormCases) {
    SCOPED_TRACE(c.why);
    const DecimalForm form = toDecimalForm(c.value);
    EXPECT_STREQ(form.digits, c.digits);
    // The string comparison stops at the NUL and would not notice a wrong `count`, yet the
    // renderers index the digits by `count`.
    EXPECT_EQ(form.count, static_cast<int>(std::strlen(c.digits)));
    EXPECT_EQ(form.exponent, c.exponent);
    EXPECT_EQ(form.negative, c.negative);
  }
}

// The expected form computed another way: printf's "%.120e" of the float widened to double
// is its whole exact expansion (a float has at most 112 significant digits); the first 16
// digits are rounded half up as a 64-bit integer, looking at everything after them.
DecimalForm expectedForm(float value) {
  // Room for a sign, 121 digits, the point, a two-digit exponent with its sign, and the NUL: 128
  // characters.
  char expansion[160];
  std::snprintf(expansion, sizeof expansion, "%.120e", static_cast<double>(value));
  const char* p = expansion;
  const bool negative = *p == '-';
  if (negative) ++p;
  std::string digits;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  const int decimalExponent = std::atoi(p + 1);  // of the first digit
  // Of the 121 digits printed at most 112 can be significant, so the tail must be zeros. A digit
  // there would mean that the text is not the whole expansion, and the tie test below could then
  // misjudge a value.
  EXPECT_EQ(digits.find_first_not_of('0', 113), std::string::npos) << "not exact";
  // Sixteen digits stay below 10^16 and fit 64 bits. The value must not be zero: a nonzero one has
  // a nonzero first digit, which is what ends the loop that drops trailing zeros.
  std::uint64_t whole = std::stoull(digits.substr(0, 16));
  const std::string rest = digits.substr(16);
  // Both strings have the same length, so their alphabetical order is their numeric order. For
  // 2^-24 the rest is a 5 followed by zeros, equal to the half-way string, and 5960464477539062
  // becomes 5960464477539063.
  if (rest >= std::string("5") + std::string(rest.size() - 1, '0')) ++whole;  // tie up
  // The printed exponent is that of the first digit; the sixteenth stands 15 places lower.
  int exponent = decimalExponent - 15;
  if (whole == 10'000'000'000'000'000ULL) whole /= 10, ++exponent;
  while (whole % 10 == 0) whole /= 10, ++exponent;
  return makeForm(negative, std::to_string(whole).c_str(), exponent);
}

// Counts before it compares, so failed values are counted too. A mismatch is recorded without
// ending the sweep, and a passing value prints nothing.
void expectExactForm(float value, int& checked) {
  const DecimalForm got = toDecimalForm(value);
  const DecimalForm want = expectedForm(value);
  ++checked;
  if (std::strcmp(got.digits, want.digits) != 0 || got.exponent != want.exponent ||
      got.negative != want.negative || got.count != want.count) {
    // Hexadecimal notation shows the float without rounding, so the failing input can be typed
    // back exactly.
    ADD_FAILURE() << std::hexfloat << value << ": got " << describe(got) << ", want "
                  << describe(want);
  }
}

// Reinterprets the bits instead of converting the number: 0x3F800000 gives 1.0f.
float floatOf(std::uint32_t bits) {
  return std::bit_cast<float>(bits);
}

TEST(NumberRendering, DecimalFormMatchesTheExactExpansionOfEveryExponent) {
  int checked = 0;
  std::mt19937 random(20240611);
  // None of these is zero, so with exponent field 0 they give subnormals and not the value zero.
  // They cover the lowest bits, alternating bits, the top bit alone and a nearly or completely
  // full mantissa.
  const std::uint32_t mantissas[] = {0x000001, 0x000002, 0x000003, 0x123456, 0x2AAAAA,
                                     0x400000, 0x555555, 0x7FFFFE, 0x7FFFFF};
  // Field 255 holds the infinities and NaNs, which have no decimal form.
  for (std::uint32_t field = 0; field <= 254; ++field) {
    for (std::uint32_t mantissa : mantissas) {
      expectExactForm(floatOf(field << 23 | mantissa), checked);
    }
    for (int i = 0; i < 6; ++i) {
      const std::uint32_t mantissa = random() & 0x7FFFFF;
      expectExactForm(floatOf(field << 23 | mantissa), checked);
      // The same mantissa with the sign bit set: the digits must be rounded on the magnitude, with
      // only `negative` differing.
      expectExactForm(floatOf(0x8000'0000U | field << 23 | mantissa), checked);
    }
    // Field 0 with an empty mantissa would be zero, which expectedForm cannot handle.
    if (field > 0) expectExactForm(floatOf(field << 23), checked);  // powers of two
  }
  // Each field gives 9 fixed mantissas, 12 random values and one power of two, 22 in all; field 0
  // lacks the power of two, so the total is 5609.
  EXPECT_EQ(checked, 255 * 22 - 1);  // 254 normal exponents and the subnormals
}

TEST(NumberRendering, DecimalFormRoundsEveryTieUp) {
  // A float's expansion ends in a 5 when it has a fraction; it is a tie at 16 digits when it
  // has exactly 17 significant digits: odd m times 2^-k with m x 5^k from 10^16 to
  // 10^17 - 1, which only k of 13 to 24 allow for m below 2^24.
  int checked = 0;
  int differFromPrintf = 0;
  for (int k = 13; k <= 24; ++k) {
    std::uint64_t five = 1;
    for (int i = 0; i < k; ++i) five *= 5;
    // The smallest m with m x 5^k of at least 10^16, by division rounded up; `high` is the largest
    // that stays below 10^17. For k = 13 they are 8192000 and 81919999, the latter then cut to
    // 16777215, the largest 24-bit m. For k = 24 both are 1.
    std::uint64_t low = (10'000'000'000'000'000ULL + five - 1) / five;
    std::uint64_t high = (100'000'000'000'000'000ULL - 1) / five;
    if (high >= (1U << 24)) high = (1U << 24) - 1;
    if (low > high) continue;
    // Takes at most 40 values of m for each k, spread over the range; the added 1 keeps the step
    // from being zero when the range is short.
    const std::uint64_t step = (high - low) / 40 + 1;
    for (std::uint64_t m = low; m <= high; m += step) {
      // An even m would cancel against 2^-k and leave fewer than k binary places, so the value
      // might not be a tie. With a step of 1, two neighbouring m can give the same odd number,
      // which is then checked twice.
      const std::uint64_t odd = m | 1;
      if (odd > high) break;
      // Exact on both counts: `odd` fits the 24 bits of a float, and ldexp changes only the
      // exponent.
      const float value = std::ldexp(static_cast<float>(odd), -k);
      expectExactForm(value, checked);
      // printf rounds these ties to even, so about half of them differ from the form.
      char even[40];
      std::snprintf(even, sizeof even, "%.15e", static_cast<double>(value));
      std::string evenDigits;
      for (const char* q = even; *q != 'e'; ++q) {
        if (*q != '.') evenDigits += *q;
      }
      while (evenDigits.back() == '0') evenDigits.pop_back();
      // Digits alone are compared, after the zeros that the form never keeps are removed. For
      // 2^-24 printf stops at 5960464477539062 while the form ends in 063.
      if (evenDigits != toDecimalForm(value).digits) ++differFromPrintf;
    }
  }
  // Lower bounds, so that a mistake in the ranges above cannot leave the loop nearly empty and the
  // test still green.
  EXPECT_GT(checked, 200);
  EXPECT_GT(differFromPrintf, 50) << "the sample should hold ties that printf rounds down";
}

TEST(NumberRendering, DecimalFormMatchesTheExactExpansionOfRandomFloats) {
  int checked = 0;
  std::mt19937 random(7);
  // expectExactForm advances `checked`, so skipped infinities and NaNs do not use up the quota.
  while (checked < 20000) {
    const std::uint32_t bits = static_cast<std::uint32_t>(random());
    if (((bits >> 23) & 0xFF) == 0xFF) continue;  // no infinity or NaN reaches rendering
    expectExactForm(floatOf(bits), checked);
  }
}

// ---------------------------------------------------------------------------------------
// Half-up rounding

struct RoundCase {
  bool negative;
  const char* digits;
  int exponent;
  int count;
  const char* roundedDigits;
  int roundedExponent;
  bool roundedNegative;
  const char* why;
};

// In the first case the 5 is dropped and the exponent goes from -1 to 0; then each of the seven 9s
// overflows and adds one, leaving "1" with exponent 7. In 1095 the kept 109 loses its 9 and the 0
// before it becomes 1, giving 11 with exponent -1.
const RoundCase kRoundCases[] = {
    {false, "99999995", -1, 7, "1", 7, false, "every kept digit carries: 10,000,000"},
    {false, "6", -2, 0, "1", -1, false, "no digit kept, 6 rounds up to 0.1"},
    {false, "4", -2, 0, "0", 0, false, "no digit kept, 4 rounds down to zero"},
    {true, "4", -2, 0, "0", 0, false, "a zero result has no sign"},
    {false, "5", 0, 0, "1", 1, false, "no digit kept, 5 rounds up"},
    {false, "9", 5, 0, "1", 6, false, "one place above the dropped digit"},
    {false, "0", 0, 0, "0", 0, false, "zero stays zero"},
    {false, "125", 0, 5, "125", 0, false, "fewer digits than asked: unchanged"},
    {false, "125", 0, 3, "125", 0, false, "as many digits as asked: unchanged"},
    {false, "125", 0, 2, "13", 1, false, "a 5 rounds up"},
    {true, "125", 0, 2, "13", 1, true, "half up on the magnitude, sign kept"},
    {false, "1249", 0, 3, "125", 1, false, "9 rounds up"},
    {false, "1249", 0, 2, "12", 2, false, "only the first dropped digit decides"},
    {false, "1095", -3, 3, "11", -1, false, "a carry leaves a trailing zero, dropped"},
    {false, "1001", 0, 3, "1", 3, false, "trailing zeros dropped after cutting"},
    {false, "19999999", -7, 7, "2", 0, false, "a carry through six 9s"},
    {false, "5470376", -6, 2, "55", -1, false, "5.470376 to 5.5"},
};

TEST(NumberRendering, RoundDigitsRoundsHalfUp) {
  for (const RoundCase& c : kRoundCases) {
    SCOPED_TRACE(std::string(c.digits) + " to " + std::to_string(c.count) + ": " + c.why);
    const DecimalForm rounded = roundDigits(makeForm(c.negative, c.digits, c.exponent), c.count);
    EXPECT_STREQ(rounded.digits, c.roundedDigits);
    EXPECT_EQ(rounded.count, static_cast<int>(std::strlen(c.roundedDigits)));
    EXPECT_EQ(rounded.exponent, c.roundedExponent);
    EXPECT_EQ(rounded.negative, c.roundedNegative);
  }
}

// ---------------------------------------------------------------------------------------
// Free format

struct FreeCase {
  float value;
  const char* numberText;  // without the blank that the channel writes after it
};

// The exponent form starts when the last digit lies below 10^-7 or more than seven digits precede
// the point. So 0.0000001f stays fixed, while 0.00000012f, 12 x 10^-8, does not; 0.0123f is fixed,
// but 0.01234567f needs eight places and switches.
const FreeCase kFreeCases[] = {
    // The listing's values and the forms around the exponent switch.
    {93.5f, " 93.5"},
    {180.0f, " 180"},
    {107.3f, " 107.3"},
    {283.5f, " 283.5"},
    {95.5f, " 95.5"},
    {33.7f, " 33.7"},
    {-33.7f, "-33.7"},
    {0.0f, " 0"},
    {-0.0f, " 0"},
    {0.5f, " .5"},
    {0.05f, " .05"},
    {45.123456f, " 45.12346"},
    {1234567.0f, " 1234567"},
    {12345678.0f, " 1.234568E+07"},
    {10000000.0f, " 1E+07"},
    {1.9999999f, " 2"},
    {0.99999997f, " .9999999"},
    {0.1234567f, " .1234567"},
    {0.01234567f, " 1.234567E-02"},
    {0.0000001f, " .0000001"},
    {0.00000012f, " 1.2E-07"},
    // Edge cases.
    {9999999.0f, " 9999999"},
    {95.123456f, " 95.12346"},
    {-0.5f, "-.5"},
    {0.0123f, " .0123"},
    {0.001234567f, " 1.234567E-03"},
    {123456.7f, " 123456.7"},
    {1e10f, " 1E+10"},
    {0.00000001f, " 1E-08"},
    {-1.5e-10f, "-1.5E-10"},
    {FLT_MAX, " 3.402823E+38"},
    {0x1p-149f, " 1.401298E-45"},
};

TEST(NumberRendering, FreeFormat) {
  for (const FreeCase& c : kFreeCases) {
    SCOPED_TRACE(c.numberText);
    EXPECT_EQ(text(renderFree(c.value)), c.numberText);
    // Where the fast path serves the value, this runs different code from the line above.
    // Elsewhere, as for 1e10f, renderFree falls back to this same function.
    EXPECT_EQ(text(renderFreeExact(c.value)), c.numberText);
  }
}

// ---------------------------------------------------------------------------------------
// Masks

struct MaskCase {
  const char* mask;
  int integerPositions;
  bool hasPoint;
  int decimalPositions;
  bool grouping;
  int width;
};

// A comma before the point takes a position of its own: "#,###.##" has 1 + 1 + 3 integer
// positions, and with the point and two decimals its width is 8.
const MaskCase kMaskCases[] = {
    {"##.#", 2, true, 1, false, 4},    {"###.#", 3, true, 1, false, 5},
    {"#####,", 6, false, 0, true, 6},  {"#,###.##", 5, true, 2, true, 8},
    {"$##.##x", 2, true, 2, false, 5},  // read from the first "#"
    {"##.#.#", 2, true, 1, false, 4},   // a second point ends the field
    {"##.", 2, true, 0, false, 3},     {"no digits", 0, false, 0, false, 0},
};

TEST(NumberRendering, ParseMask) {
  for (const MaskCase& c : kMaskCases) {
    SCOPED_TRACE(c.mask);
    const MaskField field = parseMask(c.mask);
    EXPECT_EQ(field.integerPositions, c.integerPositions);
    EXPECT_EQ(field.hasPoint, c.hasPoint);
    EXPECT_EQ(field.decimalPositions, c.decimalPositions);
    EXPECT_EQ(field.grouping, c.grouping);
    EXPECT_EQ(field.width(), c.width);
  }
}

struct FieldCase {
  float value;
  const char* elevation;  // "##.#"
  const char* azimuth;    // "###.#"
  const char* range;      // "#####,"
};

// The missing positions choose the form. In "###.#", 1000000 needs 7 integer positions, 4 too
// many, and keeps the plain number after "%"; its negative needs 8 and turns to the exponent form.
// The sign is taken before rounding, so -0.04f shows "-0.0". Ties are judged on the float held:
// 0.45f lies just below 0.45 and gives 0.4.
const FieldCase kFieldCases[] = {
    // value       "##.#"        "###.#"        "#####,"
    {0.0f, " 0.0", "  0.0", "     0"},
    {-0.0f, " 0.0", "  0.0", "     0"},
    {0.04f, " 0.0", "  0.0", "     0"},
    {0.05f, " 0.1", "  0.1", "     0"},
    {0.45f, " 0.4", "  0.4", "     0"},
    {0.6f, " 0.6", "  0.6", "     1"},
    {-0.04f, "-0.0", " -0.0", "    -0"},
    {2.25f, " 2.3", "  2.3", "     2"},
    {5.05f, " 5.1", "  5.1", "     5"},
    {-3.2f, "-3.2", " -3.2", "    -3"},
    {5.470376f, " 5.5", "  5.5", "     5"},
    {9.96f, "10.0", " 10.0", "    10"},
    {50.75563f, "50.8", " 50.8", "    51"},
    {50.8f, "50.8", " 50.8", "    51"},
    {89.96f, "90.0", " 90.0", "    90"},
    {99.96f, "%100.0", "100.0", "   100"},
    {-13.2f, "%-13.2", "-13.2", "   -13"},
    {176.3987f, "%176.4", "176.4", "   176"},
    {359.96f, "%360.0", "360.0", "   360"},
    {999.4f, "%999.4", "999.4", "   999"},
    {999.5f, "%999.5", "999.5", " 1,000"},
    {1234.5f, "%1234.5", "%1234.5", " 1,235"},
    {22300.4f, "%22300.4", "%22300.4", "22,300"},
    {23076.73f, "%23076.7", "%23076.7", "23,077"},
    {41679.6f, "%41679.6", "%41679.6", "41,680"},
    {99999.5f, "%99999.5", "%99999.5", "%100,000"},
    {-22300.4f, "%-22300.4", "%-22300.4", "%-22,300"},
    {1000000.0f, "% 1.0E+06", "%1000000.0", "%1,000,000"},
    {12345678.0f, "% 1.2E+07", "% 12.3E+06", "%12,345,678"},
    // The exponent form: a sign position, no grouping, and rounding that carries.
    {-1000000.0f, "%-1.0E+06", "%-10.0E+05", "%-1,000,000"},  // the sign needs one more
    {9960000.0f, "% 1.0E+07", "%9960000.0", "%9,960,000"},
    {123456789.0f, "% 1.2E+08", "% 12.3E+07", "% 12346E+04"},
};

TEST(NumberRendering, MaskedFields) {
  for (const FieldCase& c : kFieldCases) {
    SCOPED_TRACE(c.elevation);
    EXPECT_EQ(text(renderMasked("##.#", c.value)), c.elevation);
    EXPECT_EQ(text(renderMasked("###.#", c.value)), c.azimuth);
    EXPECT_EQ(text(renderMasked("#####,", c.value)), c.range);
    EXPECT_EQ(text(renderMaskedExact(parseMask("##.#"), c.value)), c.elevation);
    EXPECT_EQ(text(renderMaskedExact(parseMask("###.#"), c.value)), c.azimuth);
    EXPECT_EQ(text(renderMaskedExact(parseMask("#####,"), c.value)), c.range);
  }
}

// The fast paths serve a bounded domain and leave the rest to the exact paths; at the edges
// of that domain, and where a rounding carries, both must give the same text. (The one-off
// bench/number_paths_check.cpp compares them over every float.)
TEST(NumberRendering, FastPathsAgreeWithTheExactPathsAtTheEdgesOfTheirDomain) {
  // Besides the domain edges, these values sit near half-way points or carry into a new digit:
  // 0.049999997f and 0.05f fall on either side of one, and 99999.5f becomes 100,000 in the range
  // field.
  const float values[] = {
      0x1p-16f,                        // the smallest magnitude the free format serves
      std::nextafter(0x1p-16f, 0.0f),  // and the largest it leaves to the exact path
      0x1.fffffep23f,                  // 16777215: eight digits, the exponent form
      0x1.fffffep22f,                  // 8388607.5: seven digits that carry to 8388608
      9999999.0f,
      0.99999994f,
      1.9999999f,
      0.0000001f,
      0.00000012f,
      0.00001234567f,
      0.049999997f,
      0.05f,
      0.95f,
      9.95f,
      99.95f,
      999.5f,
      99999.5f,
      999999.5f,
      std::nextafter(0x1p30f, 0.0f),  // the largest magnitude the fields serve
      0x1p30f,
      0x1p-40f,
      0x1p-39f,
      0x1p-126f,
      0x1p-149f,
      0.0f,
      -0.0f,
  };
  // These must stay the three fields that the fast path accepts; with another mask both sides
  // would run the exact path and the comparison would show nothing.
  const MaskField fields[] = {parseMask("##.#"), parseMask("###.#"), parseMask("#####,")};
  for (const float magnitude : values) {
    for (const float value : {magnitude, -magnitude}) {
      char name[40];
      // Nine significant digits are enough to tell two floats apart, and the hexadecimal form
      // shows the exact bits.
      std::snprintf(name, sizeof name, "%.9g (%a)", static_cast<double>(value),
                    static_cast<double>(value));
      SCOPED_TRACE(name);
      EXPECT_EQ(text(renderFree(value)), text(renderFreeExact(value)));
      for (const MaskField& field : fields) {
        EXPECT_EQ(text(renderMasked(field, value)), text(renderMaskedExact(field, value)));
      }
    }
  }
}

// These masks are served by the exact path alone. In "#.#" the minus of -0.4f uses the only
// integer position, so the zero is left out. For 12345678, "#.#" shows no digit before the point
// and raises the exponent to 8; "#" has no decimals either, so one digit is forced before the
// point and the exponent is 7.
TEST(NumberRendering, OnePositionFieldHasNoRoomForALeadingZero) {
  EXPECT_EQ(text(renderMasked("#.#", -0.4f)), "-.4");
  EXPECT_EQ(text(renderMasked("#.#", 0.4f)), "0.4");
  EXPECT_EQ(text(renderMasked("#.#", 12345678.0f)), "% .1E+08");
  EXPECT_EQ(text(renderMasked("#", 12345678.0f)), "% 1E+07");
}

TEST(NumberRendering, FieldTextFillsExactlyTheFieldWidth) {
  // Every value that fits gives a text exactly as wide as its field, in all three masks.
  const char* masks[] = {"##.#", "###.#", "#####,"};
  for (const char* mask : masks) {
    const int width = parseMask(mask).width();
    // Growing by 7 percent a step spreads the samples evenly over the eight decades, small values
    // included, where a fixed step would hardly touch them.
    for (float magnitude = 0.001f; magnitude < 99999.0f; magnitude *= 1.07f) {
      for (float value : {magnitude, -magnitude}) {
        const std::string fieldText = text(renderMasked(mask, value));
        SCOPED_TRACE(std::string(mask) + " \"" + fieldText + "\"");
        // A text that starts with "%" is wider than its field by design, so only fitting values
        // are measured; "##.#" thus stops counting near 100, and sooner for negative values, whose
        // sign takes a position.
        if (fieldText[0] != '%') {
          EXPECT_EQ(static_cast<int>(fieldText.size()), width);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kivron
