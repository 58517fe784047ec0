// An extended result stored as a float, as every stored quantity of the program is: the
// answers, the catalogue's numbers and every step of the look angles. Rounded exactly once,
// with the overflow that a float cannot hold raised at the caller's failing point. Inline:
// a whole listing stores some 800 quantities, and a call would pass each through memory.
#pragma once

#include "floor/extended.h"
#include "floor/fatal_error.h"

namespace kivron {

/// The smallest magnitude that rounds to infinity in a float: FLT_MAX plus half an ulp. The
/// tie itself rounds to the even neighbour, which is 2^128, so it overflows too.
inline constexpr Extended kFloatOverflowThreshold = extendedFromParts((1U << 25) - 1, 103);

/// `value` rounded once into a float. A value that does not fit (it would round to infinity)
/// raises "Overflow" at `point`; underflow passes silently.
inline float storeSingle(Extended value, FailingPoint point = FailingPoint::EntryArithmetic) {
  if (extendedAbs(value) >= kFloatOverflowThreshold) [[unlikely]] {
    raiseFatalError(ErrorNumber::Overflow, point);
  }
  return static_cast<float>(value);
}

}  // namespace kivron
