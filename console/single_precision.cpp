#include "console/single_precision.h"

#include <cmath>

namespace kivron {
namespace {

// The smallest magnitude that rounds to infinity in a float: FLT_MAX plus half an ulp. The
// tie itself rounds to the even neighbour, which is 2^128, so it overflows too.
constexpr long double kFloatOverflowThreshold = 0x1p128L - 0x1p103L;

}  // namespace

float storeSingle(long double value, FailingPoint point) {
  if (std::fabs(value) >= kFloatOverflowThreshold) {
    raiseFatalError(ErrorNumber::Overflow, point);
  }
  return static_cast<float>(value);
}

}  // namespace kivron
