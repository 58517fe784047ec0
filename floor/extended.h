// The extended type: a binary floating-point number with a 64-bit significand, rounding to
// nearest with ties to even, and the exponent range of the x87's 80-bit format (normal
// numbers from 2^-16382 to below 2^16384, subnormals down to 2^-16445). The look angles' exact
// path and the text-to-number conversion compute in it, so that every machine stores the same
// floats and doubles.
//
// Where long double is that very format (x86-64 and 32-bit x86), Extended is long double and
// every function below is the C library's long double function: the hardware's own arithmetic,
// as fast as before. Elsewhere (binary128 on arm64 and s390x, the plain double on 32-bit ARM,
// the double-double of ppc64el) Extended is a value type of this file: sign, 64-bit
// significand and exponent, whose every operation is GNU MPFR's at precision 64 within the
// x87's exponent range, rounded once, correctly. Building with KIVRON_SOFT_EXTENDED defined
// takes the software type on x86 too, which is how its agreement with the hardware is tested.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <concepts>
#include <cstdint>

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && LDBL_MIN_EXP == -16381 && \
    !defined(KIVRON_SOFT_EXTENDED)
#define KIVRON_EXTENDED_IS_LONG_DOUBLE 1
#else
#define KIVRON_EXTENDED_IS_LONG_DOUBLE 0
#endif

namespace kivron {

/// The software extended type. A value is a sign and, for a finite nonzero number, a
/// significand with its top bit set and an exponent: significand / 2^64 x 2^exponent, the
/// exponent from -16444 (subnormals keep low bits clear) to 16384. Construction from a float,
/// a double or a 64-bit integer is exact and needs no library, so constants are constant
/// expressions; the arithmetic lives in extended.cpp.
class SoftExtended {
 public:
  enum class Kind : std::uint8_t { Zero, Finite, Infinite, NotANumber };

  constexpr SoftExtended() = default;
  // Implicit, as the widening of a float, a double or an integer to long double is: each is
  // exact.
  constexpr SoftExtended(double value) {  // NOLINT(google-explicit-constructor)
    const auto bits = std::bit_cast<std::uint64_t>(value);
    negative_ = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) {
      kind_ = fraction == 0 ? Kind::Infinite : Kind::NotANumber;
    } else if (biased == 0) {
      if (fraction != 0) setMagnitude(fraction, -1074);
    } else {
      setMagnitude(fraction | (std::uint64_t{1} << 52), biased - 1075);
    }
  }
  constexpr SoftExtended(float value)  // NOLINT(google-explicit-constructor)
      : SoftExtended(static_cast<double>(value)) {}
  template <std::integral Integer>
  constexpr SoftExtended(Integer value) {  // NOLINT(google-explicit-constructor)
    negative_ = value < 0;
    const auto wide = static_cast<std::uint64_t>(value);
    const std::uint64_t magnitude = negative_ ? std::uint64_t{0} - wide : wide;
    if (magnitude != 0) setMagnitude(magnitude, 0);
  }

  /// significand x 2^exponent, exact; the value must lie within the type's range.
  static constexpr SoftExtended fromParts(std::uint64_t significand, int exponent) {
    SoftExtended result;
    if (significand != 0) result.setMagnitude(significand, exponent);
    return result;
  }
  /// A value from its stored form, as extended.cpp reads MPFR's result back.
  static constexpr SoftExtended fromStored(Kind kind, bool negative, std::uint64_t significand,
                                           std::int32_t exponent) {
    SoftExtended result;
    result.kind_ = kind;
    result.negative_ = negative;
    result.significand_ = significand;
    result.exponent_ = exponent;
    return result;
  }

  constexpr Kind kind() const { return kind_; }
  constexpr bool negative() const { return negative_; }
  constexpr std::uint64_t significand() const { return significand_; }
  constexpr std::int32_t exponent() const { return exponent_; }

  /// Rounded once to nearest, ties to even, as a store into a float or a double rounds;
  /// beyond the range, an infinity of the sign.
  explicit operator float() const;
  explicit operator double() const;

  SoftExtended operator-() const {
    SoftExtended result = *this;
    result.negative_ = !negative_;
    return result;
  }
  SoftExtended& operator+=(const SoftExtended& other) { return *this = *this + other; }
  SoftExtended& operator-=(const SoftExtended& other) { return *this = *this - other; }
  SoftExtended& operator*=(const SoftExtended& other) { return *this = *this * other; }
  SoftExtended& operator/=(const SoftExtended& other) { return *this = *this / other; }

  friend SoftExtended operator+(const SoftExtended& a, const SoftExtended& b);
  friend SoftExtended operator-(const SoftExtended& a, const SoftExtended& b);
  friend SoftExtended operator*(const SoftExtended& a, const SoftExtended& b);
  friend SoftExtended operator/(const SoftExtended& a, const SoftExtended& b);
  // As for any IEEE type, every comparison with a NaN is false, except !=.
  friend bool operator==(const SoftExtended& a, const SoftExtended& b);
  friend bool operator<(const SoftExtended& a, const SoftExtended& b);
  friend bool operator<=(const SoftExtended& a, const SoftExtended& b);
  friend bool operator!=(const SoftExtended& a, const SoftExtended& b) { return !(a == b); }
  friend bool operator>(const SoftExtended& a, const SoftExtended& b) { return b < a; }
  friend bool operator>=(const SoftExtended& a, const SoftExtended& b) { return b <= a; }

 private:
  // magnitude x 2^exponent for a magnitude of 1 or more: the top bit moved to bit 63.
  constexpr void setMagnitude(std::uint64_t magnitude, int exponent) {
    const int shift = std::countl_zero(magnitude);
    kind_ = Kind::Finite;
    significand_ = magnitude << shift;
    exponent_ = exponent + 64 - shift;
  }

  std::uint64_t significand_ = 0;
  std::int32_t exponent_ = 0;
  Kind kind_ = Kind::Zero;
  bool negative_ = false;
};

SoftExtended extendedSqrt(const SoftExtended& x);
SoftExtended extendedSin(const SoftExtended& x);
SoftExtended extendedCos(const SoftExtended& x);
SoftExtended extendedTan(const SoftExtended& x);
SoftExtended extendedAtan(const SoftExtended& x);
/// x minus the multiple of y nearest to it (ties to the even multiple), exact.
SoftExtended extendedRemainder(const SoftExtended& x, const SoftExtended& y);
inline SoftExtended extendedAbs(const SoftExtended& x) {
  return x.negative() ? -x : x;
}
inline bool extendedIsNan(const SoftExtended& x) {
  return x.kind() == SoftExtended::Kind::NotANumber;
}

// The software type's functions are declared on every machine (the tests compare them with
// the hardware's where there is one); the long double ones only where Extended is long double,
// so that a float argument can never pick the wrong one.
#if KIVRON_EXTENDED_IS_LONG_DOUBLE

using Extended = long double;

/// significand x 2^exponent, exact (the significand fits the 64 bits; the power of two is
/// built by exact squarings), usable in constant expressions, for a result the type holds.
constexpr Extended extendedFromParts(std::uint64_t significand, int exponent) {
  Extended result = static_cast<Extended>(significand);
  Extended square = exponent >= 0 ? 2.0L : 0.5L;
  for (int e = exponent >= 0 ? exponent : -exponent; e > 0; e >>= 1) {
    if (e & 1) result *= square;
    square *= square;
  }
  return result;
}

inline Extended extendedSqrt(Extended x) {
  return sqrtl(x);
}
inline Extended extendedSin(Extended x) {
  return sinl(x);
}
inline Extended extendedCos(Extended x) {
  return cosl(x);
}
inline Extended extendedTan(Extended x) {
  return tanl(x);
}
inline Extended extendedAtan(Extended x) {
  return atanl(x);
}
/// x minus the multiple of y nearest to it (ties to the even multiple), exact.
inline Extended extendedRemainder(Extended x, Extended y) {
  return remainderl(x, y);
}
inline Extended extendedAbs(Extended x) {
  return fabsl(x);
}
inline bool extendedIsNan(Extended x) {
  return std::isnan(x);
}

#else

using Extended = SoftExtended;

constexpr Extended extendedFromParts(std::uint64_t significand, int exponent) {
  return SoftExtended::fromParts(significand, exponent);
}

#endif

}  // namespace kivron
