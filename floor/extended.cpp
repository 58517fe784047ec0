#include "floor/extended.h"

#include <gmp.h>
#include <mpfr.h>

#include <climits>

namespace kivron {
namespace {

constexpr mpfr_prec_t kPrecision = 64;

// MPFR writes a value as 0.1xxx x 2^e: the x87's normal numbers have e from -16381 to 16384,
// and its subnormals reach down to e = -16444 (2^-16445, the 64th bit below 2^-16381).
constexpr mpfr_exp_t kLeastExponent = -16444;
constexpr mpfr_exp_t kGreatestExponent = 16384;

constexpr int kLimbBits = GMP_NUMB_BITS;
static_assert(kLimbBits == 64 || kLimbBits == 32, "a 64-bit significand in one or two limbs");
constexpr int kLimbs = 64 / kLimbBits;

// The exponent range of MPFR is per thread (or per process, where MPFR has no thread-local
// storage); every operation sets the x87's for its own duration and puts back what it found,
// so nothing else that uses MPFR in the process is disturbed.
class X87Range {
 public:
  X87Range() : least_(mpfr_get_emin()), greatest_(mpfr_get_emax()) {
    mpfr_set_emin(kLeastExponent);
    mpfr_set_emax(kGreatestExponent);
  }
  ~X87Range() {
    mpfr_set_emin(least_);
    mpfr_set_emax(greatest_);
  }
  X87Range(const X87Range&) = delete;
  X87Range& operator=(const X87Range&) = delete;

 private:
  mpfr_exp_t least_;
  mpfr_exp_t greatest_;
};

// An MPFR number over storage of its own (MPFR's custom interface: no allocation), set from
// an SoftExtended or ready to receive a result.
class Number {
 public:
  Number() { mpfr_custom_init_set(value_, MPFR_NAN_KIND, 0, kPrecision, limbs_); }
  explicit Number(const SoftExtended& x) {
    int kind = MPFR_ZERO_KIND;
    mpfr_exp_t exponent = 0;
    switch (x.kind()) {
      case SoftExtended::Kind::Zero:
        break;
      case SoftExtended::Kind::Finite:
        kind = MPFR_REGULAR_KIND;
        exponent = x.exponent();
        break;
      case SoftExtended::Kind::Infinite:
        kind = MPFR_INF_KIND;
        break;
      case SoftExtended::Kind::NotANumber:
        kind = MPFR_NAN_KIND;
        break;
    }
    const std::uint64_t significand = x.significand();
    for (int i = 0; i < kLimbs; ++i) {
      limbs_[i] = static_cast<mp_limb_t>(significand >> (i * kLimbBits));
    }
    mpfr_custom_init_set(value_, x.negative() ? -kind : kind, exponent, kPrecision, limbs_);
  }
  Number(const Number&) = delete;
  Number& operator=(const Number&) = delete;

  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }

  // The result of an operation whose ternary value is `ternary`: brought into the x87's
  // range (overflow to infinity, a subnormal rounded once more to its fewer bits, exactly as
  // the hardware rounds it) and read back.
  SoftExtended result(int ternary) {
    ternary = mpfr_check_range(value_, ternary, MPFR_RNDN);
    mpfr_subnormalize(value_, ternary, MPFR_RNDN);
    const int kind = mpfr_custom_get_kind(value_);
    const bool negative = kind < 0;
    switch (negative ? -kind : kind) {
      case MPFR_ZERO_KIND:
        return SoftExtended::fromStored(SoftExtended::Kind::Zero, negative, 0, 0);
      case MPFR_INF_KIND:
        return SoftExtended::fromStored(SoftExtended::Kind::Infinite, negative, 0, 0);
      case MPFR_NAN_KIND:
        return SoftExtended::fromStored(SoftExtended::Kind::NotANumber, negative, 0, 0);
      default:
        break;
    }
    std::uint64_t significand = 0;
    for (int i = 0; i < kLimbs; ++i) {
      significand |= static_cast<std::uint64_t>(limbs_[i]) << (i * kLimbBits);
    }
    return SoftExtended::fromStored(SoftExtended::Kind::Finite, negative, significand,
                                    static_cast<std::int32_t>(mpfr_custom_get_exp(value_)));
  }

 private:
  mp_limb_t limbs_[kLimbs] = {};
  mpfr_t value_;
};

using Binary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
using Unary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

SoftExtended binary(Binary operation, const SoftExtended& a, const SoftExtended& b) {
  const X87Range range;
  const Number x(a);
  const Number y(b);
  Number z;
  return z.result(operation(z.get(), x.get(), y.get(), MPFR_RNDN));
}

SoftExtended unary(Unary operation, const SoftExtended& a) {
  const X87Range range;
  const Number x(a);
  Number z;
  return z.result(operation(z.get(), x.get(), MPFR_RNDN));
}

}  // namespace

SoftExtended::operator float() const {
  const Number x(*this);
  return mpfr_get_flt(x.get(), MPFR_RNDN);
}

SoftExtended::operator double() const {
  const Number x(*this);
  return mpfr_get_d(x.get(), MPFR_RNDN);
}

SoftExtended operator+(const SoftExtended& a, const SoftExtended& b) {
  return binary(mpfr_add, a, b);
}
SoftExtended operator-(const SoftExtended& a, const SoftExtended& b) {
  return binary(mpfr_sub, a, b);
}
SoftExtended operator*(const SoftExtended& a, const SoftExtended& b) {
  return binary(mpfr_mul, a, b);
}
SoftExtended operator/(const SoftExtended& a, const SoftExtended& b) {
  return binary(mpfr_div, a, b);
}

// The comparisons read the stored form itself, without MPFR: a finite value's magnitude grows
// with its exponent, then with its significand (both kept normalised), and an infinity lies
// beyond every finite value. Zeros of either sign are equal; a NaN is unordered.
namespace {

// -1, 0 or 1 as |a| is below, equal to or above |b|; neither is a NaN.
int compareMagnitudes(const SoftExtended& a, const SoftExtended& b) {
  auto rank = [](const SoftExtended& x) {
    switch (x.kind()) {
      case SoftExtended::Kind::Zero:
        return 0;
      case SoftExtended::Kind::Finite:
        return 1;
      default:
        return 2;
    }
  };
  const int ra = rank(a);
  const int rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra != 1) return 0;
  if (a.exponent() != b.exponent()) return a.exponent() < b.exponent() ? -1 : 1;
  if (a.significand() != b.significand()) return a.significand() < b.significand() ? -1 : 1;
  return 0;
}

// -1, 0 or 1 as a is below, equal to or above b; neither is a NaN.
int compareOrdered(const SoftExtended& a, const SoftExtended& b) {
  const bool aNegative = a.negative() && a.kind() != SoftExtended::Kind::Zero;
  const bool bNegative = b.negative() && b.kind() != SoftExtended::Kind::Zero;
  if (aNegative != bNegative) {
    // Different signs: equal only as two zeros, which were made positive above.
    return aNegative ? -1 : 1;
  }
  const int magnitude = compareMagnitudes(a, b);
  return aNegative ? -magnitude : magnitude;
}

bool unordered(const SoftExtended& a, const SoftExtended& b) {
  return extendedIsNan(a) || extendedIsNan(b);
}

}  // namespace

bool operator==(const SoftExtended& a, const SoftExtended& b) {
  return !unordered(a, b) && compareOrdered(a, b) == 0;
}
bool operator<(const SoftExtended& a, const SoftExtended& b) {
  return !unordered(a, b) && compareOrdered(a, b) < 0;
}
bool operator<=(const SoftExtended& a, const SoftExtended& b) {
  return !unordered(a, b) && compareOrdered(a, b) <= 0;
}

SoftExtended extendedSqrt(const SoftExtended& x) {
  return unary(mpfr_sqrt, x);
}
SoftExtended extendedSin(const SoftExtended& x) {
  return unary(mpfr_sin, x);
}
SoftExtended extendedCos(const SoftExtended& x) {
  return unary(mpfr_cos, x);
}
SoftExtended extendedTan(const SoftExtended& x) {
  return unary(mpfr_tan, x);
}
SoftExtended extendedAtan(const SoftExtended& x) {
  return unary(mpfr_atan, x);
}
SoftExtended extendedRemainder(const SoftExtended& x, const SoftExtended& y) {
  return binary(mpfr_remainder, x, y);
}

}  // namespace kivron
