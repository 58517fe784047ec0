#include "floor/text_to_number.h"

#include <cfloat>
#include <cstdint>

#include "floor/extended.h"

namespace kivron {
namespace {

// A decimal number keeps the first 18 significant digits of its mantissa: below 10^18, so
// exact in the 64-bit significand of the extended type (and in a uint64_t).
constexpr int kMantissaDigits = 18;
static_assert(999'999'999'999'999'999ULL < (1ULL << 63), "18 digits fit in 63 bits");

// An exponent above 32767 counts as 32767 (either sign).
constexpr std::int64_t kExponentCap = 32767;

// The powers of ten that can matter. The mantissa m lies from 1 to 10^18 - 1, so:
//  - m x 10^n with n of 309 or more is at least 10^309, above the overflow limit: Overflow,
//    whatever the power rounds to;
//  - m / 10^k with k of 342 or more is below 10^-324, under half the smallest subnormal
//    double (2^-1075, about 2.47e-324), and rounds to zero (with its sign).
// The table therefore runs from 10^0 to 10^341.
constexpr int kLargestMultiplier = 308;
constexpr int kLargestDivisor = 341;
constexpr int kTablePowers = kLargestDivisor + 1;

// Each entry is 10^k rounded once, to nearest with ties to even, to a 64-bit significand:
// exact up to 10^27 (5^27 < 2^64), the nearest extended value above. The table is built at
// compile time from the exact integer 10^k, so no power is a product of rounded factors
// (those lose the last bit now and then). A conversion then rounds at most three times:
// the power (only beyond 10^27), the product or quotient in extended precision, and the
// extended value to double. Dividing by 10^k rather than multiplying by a rounded 10^-k keeps
// exact powers exact for negative exponents too.
struct PowerTable {
  Extended power[kTablePowers];
};

// Exact 10^341 needs 1133 bits.
constexpr int kPowerLimbs = 36;

constexpr PowerTable makePowerTable() {
  PowerTable table{};
  std::uint32_t limbs[kPowerLimbs] = {1};  // 10^k, least significant limb first
  int used = 1;
  for (int k = 0; k < kTablePowers; ++k) {
    if (k > 0) {
      std::uint64_t carry = 0;
      for (int i = 0; i < used; ++i) {
        const std::uint64_t product = std::uint64_t{limbs[i]} * 10 + carry;
        limbs[i] = static_cast<std::uint32_t>(product);
        carry = product >> 32;
      }
      if (carry != 0) limbs[used++] = static_cast<std::uint32_t>(carry);
    }
    int bits = (used - 1) * 32;
    for (std::uint32_t top = limbs[used - 1]; top != 0; top >>= 1) ++bits;
    auto bitAt = [&](int index) { return (limbs[index / 32] >> (index % 32)) & 1U; };
    // The leading 64 bits, then round to nearest with ties to even on the bits below.
    const int below = bits > 64 ? bits - 64 : 0;
    std::uint64_t significand = 0;
    for (int i = bits - 1; i >= below; --i) significand = (significand << 1) | bitAt(i);
    int shift = below;
    if (below > 0) {
      const bool half = bitAt(below - 1) != 0;
      bool sticky = false;
      for (int i = below - 2; i >= 0 && !sticky; --i) sticky = bitAt(i) != 0;
      if (half && (sticky || (significand & 1) != 0)) {
        if (++significand == 0) {  // carried out of 64 bits: 2^64
          significand = 1ULL << 63;
          ++shift;
        }
      }
    }
    table.power[k] = extendedFromParts(significand, shift);
  }
  return table;
}

constexpr PowerTable kPowersOfTen = makePowerTable();

#if KIVRON_EXTENDED_IS_LONG_DOUBLE
static_assert(kPowersOfTen.power[0] == 1.0L && kPowersOfTen.power[1] == 10.0L);
static_assert(kPowersOfTen.power[22] == 1e22L, "exact powers are exact");
#endif

bool isDecimalBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isLeadingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The value of a based digit, or 99 for a character that is none.
int basedDigit(char c) {
  c = upper(c);
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Combines the mantissa and the power of ten in extended precision and rounds to double.
// `mantissa` is 1 or more.
NumberReading combine(std::uint64_t mantissa, std::int64_t exponent, bool negative,
                      NumberReading reading) {
  Extended magnitude;
  if (exponent > kLargestMultiplier) {
    reading.status = NumberStatus::Overflow;
    return reading;
  }
  if (exponent < -kLargestDivisor) {
    magnitude = 0;
  } else {
    magnitude = mantissa;
    if (exponent >= 0) {
      magnitude *= kPowersOfTen.power[exponent];
    } else {
      magnitude /= kPowersOfTen.power[-exponent];
    }
  }
  // The smallest magnitude that rounds to infinity in double: 2^1024 - 2^970, half a unit
  // of the last place above the largest double. The extended type holds it and much more.
  constexpr Extended kOverflowLimit = extendedFromParts((std::uint64_t{1} << 54) - 1, 970);
  const bool overflow = magnitude >= kOverflowLimit;
  if (overflow) {
    reading.status = NumberStatus::Overflow;
    return reading;
  }
  const double value = static_cast<double>(magnitude);  // subnormal or zero when tiny
  reading.value = negative ? -value : value;
  return reading;
}

NumberReading readBased(std::string_view text, std::size_t pos, NumberReading reading) {
  const std::size_t end = text.size();
  ++pos;  // the "&"
  int base = 8;
  if (pos < end && upper(text[pos]) == 'H') {
    base = 16;
    ++pos;
  } else if (pos < end && upper(text[pos]) == 'O') {
    ++pos;
  }
  bool negative = false;
  if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  std::uint64_t digits = 0;  // below 2^32
  bool full = false;         // a digit no longer fitted: it and all after it are ignored
  for (; pos < end; ++pos) {
    const int digit = basedDigit(text[pos]);
    if (digit >= base) break;
    reading.hasDigits = true;
    if (full) continue;
    const std::uint64_t next = digits * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    if (next > 0xFFFF'FFFFULL) {
      full = true;
    } else {
      digits = next;
    }
  }
  const std::uint32_t bits =
      negative ? static_cast<std::uint32_t>(0U - static_cast<std::uint32_t>(digits))
               : static_cast<std::uint32_t>(digits);
  // Upper half clear: a 16-bit two's-complement number; otherwise a 32-bit one.
  const std::int64_t reading16or32 = (bits >> 16) == 0
                                         ? std::int64_t{static_cast<std::int16_t>(bits)}
                                         : std::int64_t{static_cast<std::int32_t>(bits)};
  std::int64_t value = reading16or32;
  if (pos < end) {
    const char mark = text[pos];
    if (mark == '#' || mark == '!') {
      ++pos;
    } else if (mark == '%') {
      ++pos;
      if (value < -32768 || value > 32767) reading.status = NumberStatus::TypeMismatch;
    } else if (mark == '&') {
      ++pos;
      // The 32-bit reading of the digits themselves: &HFFFF& is 65535.
      if (negative ? digits > 0x8000'0000ULL : digits > 0x7FFF'FFFFULL) {
        reading.status = NumberStatus::TypeMismatch;
      } else {
        value = negative ? -static_cast<std::int64_t>(digits) : static_cast<std::int64_t>(digits);
      }
    }
  }
  reading.length = pos;
  if (reading.status == NumberStatus::Ok) reading.value = static_cast<double>(value);
  return reading;
}

}  // namespace

NumberReading textToNumber(std::string_view text) {
  NumberReading reading;
  const std::size_t end = text.size();
  std::size_t pos = 0;
  while (pos < end && isLeadingBlank(text[pos])) ++pos;
  if (pos < end && text[pos] == '&') return readBased(text, pos, reading);

  auto skipBlanks = [&] {
    while (pos < end && isDecimalBlank(text[pos])) ++pos;
  };

  // 1. The sign.
  skipBlanks();
  bool negative = false;
  if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }

  // 2. The mantissa: the first 18 digits after the leading zeros, and the power of ten of
  //    the last of them. Leading zeros after the point and further digits before it move
  //    the power; further digits after the point are dropped.
  std::uint64_t mantissa = 0;
  int significant = 0;
  std::int64_t scale = 0;  // bounded by the text length
  bool seenPoint = false;
  for (skipBlanks(); pos < end; ++pos, skipBlanks()) {
    const char c = text[pos];
    if (c >= '0' && c <= '9') {
      reading.hasDigits = true;
      if (significant == 0 && c == '0') {
        if (seenPoint) --scale;
      } else if (significant < kMantissaDigits) {
        mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
        ++significant;
        if (seenPoint) --scale;
      } else if (!seenPoint) {
        ++scale;
      }
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;  // a second point ends the number, as does any other character
    }
  }

  // 3. The exponent: a letter E or D, even with no digit after it.
  bool hasExponent = false;
  std::int64_t exponent = 0;
  if (pos < end && (upper(text[pos]) == 'E' || upper(text[pos]) == 'D')) {
    hasExponent = true;
    ++pos;
    skipBlanks();
    bool exponentNegative = false;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
      exponentNegative = text[pos] == '-';
      ++pos;
    }
    for (skipBlanks(); pos < end && text[pos] >= '0' && text[pos] <= '9'; ++pos, skipBlanks()) {
      exponent = exponent * 10 + (text[pos] - '0');
      if (exponent > kExponentCap) exponent = kExponentCap;
    }
    if (exponentNegative) exponent = -exponent;
  }

  // 4. The type mark, examined before the magnitude.
  if (pos < end) {
    const char mark = text[pos];
    if (mark == '#' || mark == '!') {
      ++pos;
    } else if (mark == '%' || mark == '&') {
      ++pos;
      const std::int64_t low = mark == '%' ? -32768 : -2147483648LL;
      const std::int64_t high = mark == '%' ? 32767 : 2147483647LL;
      // No point and no exponent, so scale counts digits past the 18th: any is too many.
      bool fits = !seenPoint && !hasExponent && scale == 0;
      if (fits) {
        const std::int64_t whole =
            negative ? -static_cast<std::int64_t>(mantissa) : static_cast<std::int64_t>(mantissa);
        fits = whole >= low && whole <= high;
      }
      if (!fits) reading.status = NumberStatus::TypeMismatch;
    }
  }
  reading.length = pos;
  if (reading.status != NumberStatus::Ok) return reading;

  // 5. The value. No digit, or zeros only, gives 0 without a sign.
  if (mantissa == 0) return reading;
  return combine(mantissa, scale + exponent, negative, reading);
}

}  // namespace kivron
