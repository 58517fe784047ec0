// A long double result stored as a float, as every stored quantity of the program is: the
// answers, the catalogue's numbers and every step of the look angles. Rounded exactly once,
// with the overflow that a float cannot hold raised at the caller's failing point.
#pragma once

#include "console/fatal_error.h"

namespace kivron {

/// `value` rounded once into a float. A value that does not fit (it would round to infinity)
/// raises "Overflow" at `point`; underflow passes silently.
float storeSingle(long double value, FailingPoint point = FailingPoint::EntryArithmetic);

}  // namespace kivron
