#include "floor/text_to_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace kivron {
namespace {

struct ReadCase {
  const char* text;
  double value;
  bool hasDigits;
  std::size_t length;
};

// Each text read as an Ok number with the case's value, digits and length.
template <std::size_t N>
void expectReadings(const ReadCase (&cases)[N]) {
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    const NumberReading reading = textToNumber(c.text);
    EXPECT_EQ(reading.status, NumberStatus::Ok);
    EXPECT_EQ(reading.value, c.value);
    EXPECT_EQ(reading.hasDigits, c.hasDigits);
    EXPECT_EQ(reading.length, c.length);
  }
}

// The leading number and how much of the text it takes. Blanks after a decimal number are
// taken with it; the character that ends the number is not.
const ReadCase kReadCases[] = {
    // text                   value      digits length
    {"40", 40, true, 2},
    {"40N", 40, true, 2},
    {" 40", 40, true, 3},
    {"\t\n 40", 40, true, 5},  // TAB and LF lead like a space
    {"4E1", 40, true, 3},
    {"4D1", 40, true, 3},
    {"4e1", 40, true, 3},
    {"4d1", 40, true, 3},
    {"N40", 0, false, 0},
    {"", 0, false, 0},
    {"1,5", 1, true, 1},
    {".5", 0.5, true, 2},
    {"1e5", 100000, true, 3},
    {"+5", 5, true, 2},
    {"-.5E1", -5, true, 5},
    // Blanks, TAB, LF and CR inside a decimal number neither end nor change it.
    {"1 000", 1000, true, 5},
    {"- 40", -40, true, 4},
    {"4\t0 .\r5", 40.5, true, 7},
    {"1 E - 2 ", 0.01, true, 8},
    {"40 N", 40, true, 3},
    {"\r40", 40, true, 3},
    // A second point, a second sign or a second exponent letter ends the number.
    {"1.2.3", 1.2, true, 3},
    {"1-2", 1, true, 1},
    {"+-5", 0, false, 1},
    {"1.5E3E4", 1500, true, 5},
    {"1E+-5", 1, true, 3},
    {"1E5.3", 100000, true, 3},
    // An exponent letter without digits is still the exponent letter.
    {"4E", 4, true, 2},
    {"4E+", 4, true, 3},
    {"4E-", 4, true, 3},
    {"4EX", 4, true, 2},
    // No mantissa digit: 0, whatever came before.
    {"-", 0, false, 1},
    {".", 0, false, 1},
    {"E5", 0, false, 2},
    {"-.E5", 0, false, 4},
    {"abc", 0, false, 0},
    {"  ", 0, false, 2},
    // The type marks "#" and "!" are taken and change nothing; blanks may stand before them.
    {"40#", 40, true, 3},
    {"40!", 40, true, 3},
    {"40 #x", 40, true, 4},
    {"1.5!", 1.5, true, 4},
    {"40%", 40, true, 3},
    {"40&", 40, true, 3},
    {"40 %", 40, true, 4},
    {"-32768%", -32768, true, 7},
    {"32767%", 32767, true, 6},
    {"-2147483648&", -2147483648.0, true, 12},
    {"2147483647&", 2147483647.0, true, 11},
    {"%", 0, false, 1},  // no number at all is a whole number in range
    {"00040%", 40, true, 6},
    // Leading zeros do not count toward the 18 digits; further digits before the point
    // multiply by ten, further digits after it are dropped (not rounded).
    {"0000000000000000000000000001", 1, true, 28},
    {"1234567890123456789", 1234567890123456780.0, true, 19},
    {"1234567890123456789.99", 1234567890123456780.0, true, 22},
    {"0.000000000000000000123456789012345678999", 0x1.23810cc7adffcp-63, true, 41},
    // An exponent above 32767 counts as 32767.
    {"1E-99999", 0, true, 8},
    {"0E99999", 0, true, 7},
};

TEST(TextToNumber, ReadsTheLeadingNumber) {
  expectReadings(kReadCases);
}

TEST(TextToNumber, DigitsPastTheEighteenthOnlyShift) {
  // 400 zeros after the 1 raise the power, and the exponent takes it back down exactly.
  const std::string text = "1" + std::string(400, '0') + "E-400";
  EXPECT_EQ(textToNumber(text).value, 1.0);
  // Digits after the 18th that stand after the point are dropped, not rounded: 2^53 + 1
  // is a tie between two doubles, and only a digit within the 18 moves it off the tie.
  EXPECT_EQ(textToNumber("9007199254740993.009" + std::string(300, '9')).value, 0x1p53);
  EXPECT_EQ(textToNumber("9007199254740993.01").value, 0x1.0000000000001p53);
}

struct ExactCase {
  const char* text;
  double value;  // the extended combination rounded to double
  const char* why;
};

// Values pinned to the bit, worked out with exact rational arithmetic: the 18-digit integer,
// times or divided by the power of ten rounded once to 64 bits, the result rounded to 64
// bits, then to double. Where that differs from the correctly rounded double, the case says
// so: the conversion is the extended-precision one, not a correctly rounding one.
const ExactCase kExactCases[] = {
    {"0.1", 0x1.999999999999ap-4, "a quotient by an exact power"},
    {"3.3", 0x1.a666666666666p+1, "a quotient by an exact power"},
    {"1E22", 0x1.0f0cf064dd592p+73, "the largest power exact in double"},
    {"1E23", 0x1.52d02c7e14af6p+76, "exact in 64 bits, not in double"},
    {"9007199254740993", 0x1p+53, "2^53 + 1 is exact in 64 bits, a tie to even in double"},
    {"18446744073709551615", 0x1p+64, "the 19th and 20th digits only shift"},
    {"1234567890123456789", 0x1.12210f47de981p+60, "18 digits, then one shift"},
    {"12345678901234567891234", 0x1.4ea15b273b38ap+73, "18 digits, then five shifts"},
    {"0.1234567890123456789", 0x1.f9add3746f65fp-4, "the 19th digit after the point dropped"},
    {".000000000000000000000000000001", 0x1.4484bfeebc2ap-100, "leading zeros move the power"},
    // Double rounding: the extended result lands on a double tie (or just beside one)
    // and goes the other way from the correctly rounded double.
    {"6358709033615982E-26", 0x1.17a8b2f74abdep-34, "correctly rounded: ...abdf"},
    {"249059419111205006E9", 0x1.9c08c453ecf84p+87, "correctly rounded: ...ecf85"},
    {"590781690366862E11", 0x1.86f24fafb8fc8p+85, "correctly rounded: ...b8fc7"},
    {"560909983697021994E18", 0x1.b01bfd4776722p+118, "correctly rounded: ...76721"},
    // Powers beyond 10^27 are not exact in 64 bits: each is the nearest extended value to
    // 10^k. A power built by multiplying rounded powers gives the last bit wrong here.
    {"631253120291140467E-134", 0x1.fd6443705a0edp-387, "a power built by products: ...0ee"},
    {"838061681341529037E275", 0x1.0cbd19aa68b88p+973, "a power built by products: ...b87"},
    {"380323104615584937E168", 0x1.6606d20c18926p+616, "a power built by products: ...925"},
    // The smallest magnitudes: subnormal, or zero.
    {"2.2250738585072014E-308", 0x1p-1022, "the smallest normal double"},
    {"2.2250738585072011E-308", 0x0.fffffffffffffp-1022, "the largest subnormal"},
    {"1E-310", 0x0.012688b70e62bp-1022, "a subnormal"},
    {"1E-320", 0x0.00000000007e8p-1022, "a subnormal of 11 bits"},
    {"4.9406564584124654E-324", 0x0.0000000000001p-1022, "the smallest subnormal"},
    {"2.4703282292062328E-324", 0x0.0000000000001p-1022, "just above half of it"},
    {"2.4703282292062327E-324", 0.0, "just below half of it"},
    {"999999999999999999E-341", 0x0.0000000000002p-1022, "the largest power divided by"},
    {"999999999999999999E-342", 0.0, "below any subnormal however the power rounds"},
    {"-4.9406564584124654E-324", -0x0.0000000000001p-1022, "a subnormal keeps its sign"},
    // The largest magnitudes: the last that stays below 2^1024 - 2^970.
    {"1.79769313486231580E308", 0x1.fffffffffffffp+1023, "rounds down to the largest double"},
    {"-1.79769313486231580E308", -0x1.fffffffffffffp+1023, "the same, negative"},
};

TEST(TextToNumber, CombinesInExtendedPrecision) {
  for (const ExactCase& c : kExactCases) {
    SCOPED_TRACE(std::string(c.text) + ": " + c.why);
    const NumberReading reading = textToNumber(c.text);
    ASSERT_EQ(reading.status, NumberStatus::Ok);
    EXPECT_EQ(reading.value, c.value) << std::hexfloat << reading.value << " for " << c.value;
    EXPECT_EQ(std::signbit(reading.value), std::signbit(c.value));
  }
}

TEST(TextToNumber, ZeroHasASignOnlyWhenTooSmall) {
  struct Case {
    const char* text;
    bool negative;
  };
  const Case cases[] = {
      {"-0", false},  // a mantissa of zeros has no sign
      {"-0.000E5", false}, {"-.0", false},
      {"-", false},        {"-1E-400", true},  // a value too small for double keeps its sign
      {"-1E-99999", true}, {"1E-400", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const NumberReading reading = textToNumber(c.text);
    EXPECT_EQ(reading.status, NumberStatus::Ok);
    EXPECT_EQ(reading.value, 0.0);
    EXPECT_EQ(std::signbit(reading.value), c.negative);
  }
}

struct StatusCase {
  const char* text;
  NumberStatus status;
  std::size_t length;
};

// Overflow at the double-precision limit, and type marks a number does not meet. The type
// mark is examined before the magnitude.
const StatusCase kStatusCases[] = {
    {"1E400", NumberStatus::Overflow, 5},
    {"1E400#", NumberStatus::Overflow, 6},
    {"1E400!", NumberStatus::Overflow, 6},
    {"-1E400", NumberStatus::Overflow, 6},
    {"1E99999", NumberStatus::Overflow, 7},
    {"1E309", NumberStatus::Overflow, 5},
    {"1.79769313486231581E308", NumberStatus::Overflow, 23},  // just past the limit
    {"1E400%", NumberStatus::TypeMismatch, 6},
    {"1E400&", NumberStatus::TypeMismatch, 6},
    {"40000%", NumberStatus::TypeMismatch, 6},
    {"1.5%", NumberStatus::TypeMismatch, 4},
    {"32768%", NumberStatus::TypeMismatch, 6},
    {"-32769%", NumberStatus::TypeMismatch, 7},
    {"40.%", NumberStatus::TypeMismatch, 4},  // a point, even without digits after it
    {"4E1%", NumberStatus::TypeMismatch, 4},  // an exponent, even a whole one
    {"4E%", NumberStatus::TypeMismatch, 3},   // an exponent letter alone
    {"2147483648&", NumberStatus::TypeMismatch, 11},
    {"-2147483649&", NumberStatus::TypeMismatch, 12},
    {"1234567890123456789%", NumberStatus::TypeMismatch, 20},  // past 18 digits
    {"&H10000%", NumberStatus::TypeMismatch, 8},
    {"&HFFFFFFFF&", NumberStatus::TypeMismatch, 11},
    {"&H80000000&", NumberStatus::TypeMismatch, 11},
    {"&H-80000001&", NumberStatus::TypeMismatch, 12},
};

TEST(TextToNumber, RefusesOverflowAndTypeMismatch) {
  for (const StatusCase& c : kStatusCases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    const NumberReading reading = textToNumber(c.text);
    EXPECT_EQ(reading.status, c.status);
    EXPECT_EQ(reading.value, 0.0);  // no half value
    EXPECT_TRUE(reading.hasDigits);
    EXPECT_EQ(reading.length, c.length);
  }
}

// Based numbers: 16-bit reading when the upper half is clear, else 32-bit; "&" keeps the
// 32-bit reading of the digits.
const ReadCase kBasedCases[] = {
    // text              value          digits length
    {"&H10", 16, true, 4},
    {"&h1f", 31, true, 4},
    {"&H7FFF", 32767, true, 6},
    {"&H8000", -32768, true, 6},
    {"&HFFFF", -1, true, 6},
    {"&H10000", 65536, true, 7},
    {"&H7FFFFFFF", 2147483647, true, 10},
    {"&H80000000", -2147483648.0, true, 10},
    {"&HFFFFFFFF", -1, true, 10},
    {"&HFFFF&", 65535, true, 7},
    {"&H7FFFFFFF&", 2147483647, true, 11},
    {"&H-80000000&", -2147483648.0, true, 12},
    {"&H-FFFF&", -65535, true, 8},
    {"&HFFFF%", -1, true, 7},
    {"&HFFFF#", -1, true, 7},
    {"&17", 15, true, 3},
    {"&O17", 15, true, 4},
    {"&o17", 15, true, 4},
    {"&18", 1, true, 2},      // 8 is no octal digit: it ends the number
    {"  &H10", 16, true, 6},  // leading blanks before the "&"
    // The sign comes after the base letter, or after the "&" itself.
    {"&H-1", -1, true, 4},
    {"&H-8000", -32768, true, 7},
    {"&H-8001", -32769, true, 7},  // 0xFFFF7FFF has its upper half set
    {"&H+10", 16, true, 5},
    {"&-17", -15, true, 4},
    // A blank ends a based number, even right after the "&".
    {"&H1 0", 1, true, 3},
    {"&H10 %", 16, true, 4},
    {"& 17", 0, false, 1},
    {"&H 10", 0, false, 2},
    // No digit: 0.
    {"&H", 0, false, 2},
    {"&", 0, false, 1},
    {"&HG", 0, false, 2},
    {"&O8", 0, false, 2},
    // More digits than 32 bits hold: the digit that no longer fits and all after it are
    // taken but ignored.
    {"&H123456789", 305419896, true, 11},
    {"&H1000000000001", 268435456, true, 15},
};

TEST(TextToNumber, ReadsBasedNumbers) {
  expectReadings(kBasedCases);
}

TEST(TextToNumber, AnAmpersandAfterASignIsATypeMark) {
  // Only a text that starts with "&" (after blanks) holds a based number.
  const NumberReading reading = textToNumber("-&H10");
  EXPECT_EQ(reading.status, NumberStatus::Ok);
  EXPECT_EQ(reading.value, 0.0);
  EXPECT_FALSE(reading.hasDigits);
  EXPECT_EQ(reading.length, 2u);
}

}  // namespace
}  // namespace kivron
