#include "geometry/look_angles.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "floor/text_to_number.h"

namespace kivron {
namespace {

// Every working value is widened to the extended type (floor/extended.h) before an
// operation, so each expression is evaluated in extended precision whatever the order of its
// operands.
using Wide = Extended;

// A value handed to a function that has no result for it.
[[noreturn]] void raiseIllegalFunctionCall() {
  raiseFatalError(ErrorNumber::IllegalFunctionCall, FailingPoint::EntryArithmetic);
}

// The square root of a step's argument; the steps only ever take roots of values they have
// shown to be non-negative, so a negative one means the arithmetic has gone wrong.
Wide squareRoot(Wide value) {
  if (value < 0 || extendedIsNan(value)) raiseIllegalFunctionCall();
  return extendedSqrt(value);
}

// `dividend / divisor`, with the zero divisor raised rather than turned into an infinity.
Wide divide(Wide dividend, Wide divisor, FailingPoint point = FailingPoint::EntryArithmetic) {
  if (divisor == 0) raiseFatalError(ErrorNumber::DivisionByZero, point);
  return dividend / divisor;
}

// The fast path's arithmetic. Each value it is about to store as a float lies within
// kFastNoise of the value the exact path stores from, relative: the double functions are good
// to an ulp or two of a double (2^-52), the extended ones to a few ulp of the extended type
// (2^-62), and a step chains a handful of them. Where cancellation would make either path's
// value noisy (1 - x^2 near |x| = 1, 1 - cos(B)^2 for B near 0 or PI, cos B - 1 / 6.61 near the
// horizon), the step declines. The bound of each step is worked out where it is computed.
constexpr double kFastNoise = 0x1p-44;

// The clearance a double must keep from every float rounding boundary (the midpoint between
// two neighbouring floats) to be stored by the fast path: 2^17 units of its last place, which
// is 2^-36 to 2^-35 of its magnitude, 256 times kFastNoise. Then the exact path's value, which
// lies within kFastNoise of it, rounds to the same float. About one value in 2^11 falls within
// the clearance and goes to the exact path.
constexpr std::uint64_t kClearanceUnits = std::uint64_t{1} << 17;
static_assert(0x1p-36 >= 256 * kFastNoise);

// The float the exact path stores where the fast path computed `value`, or nothing when the
// double cannot tell. Magnitudes outside 2^-100..2^101 are declined as well: zero, floats
// near underflow, infinities and NaNs, and every value whose store or a later step could
// overflow or divide by zero, so that a store of the fast path can never raise.
template <std::uint64_t kClearance = kClearanceUnits>
[[gnu::always_inline]] inline std::optional<float> singleIfClear(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  // The biased exponent within 1023 - 100 .. 1023 + 100, in one unsigned comparison.
  constexpr std::uint64_t kLeastExponent = 1023 - 100;
  if (((bits >> 52) & 0x7FF) - kLeastExponent > 200) return std::nullopt;
  // A float keeps 24 of the double's 53 significant bits: the 29 it drops decide the
  // rounding, and 1 followed by 28 zeros is the midpoint. Those within kClearance of it
  // (distance below kClearance) lie from kMidpoint - kClearance + 1 on, 2 * kClearance - 1
  // of them: one unsigned comparison from the first.
  constexpr std::uint64_t kDropped = (std::uint64_t{1} << 29) - 1;
  constexpr std::uint64_t kMidpoint = std::uint64_t{1} << 28;
  static_assert(kClearance < kMidpoint);
  constexpr std::uint64_t kFirstNear = kMidpoint - kClearance + 1;
  if ((bits & kDropped) - kFirstNear < 2 * kClearance - 1) return std::nullopt;
  return static_cast<float>(value);
}

// The fast path serves X only within +-0.998, B only from 1/16 to 3 radians: there B = acos X
// is at least 0.063 and sin B at least 0.062, so that neither the arc cosine's last subtraction
// nor the exact path's 1 - cos(B)^2 cancels more than 8 bits.
constexpr float kFastCentralCosineLimit = 0.998f;
constexpr float kFastLeastCentralAngle = 0.0625f;
constexpr float kFastGreatestCentralAngle = 3.0f;
// cos B - 1 / 6.61 is served with the usual clearance from 2^-7 in magnitude (about half a
// degree of elevation from the horizon): below that its absolute error, 2^-52, would be more
// than 2^-45 of it. From 2^-12 (0.014 degrees of elevation) to 2^-7 the tangent it gives
// carries 2^-52 / 2^-12 + 2^-53 of itself, below kNearHorizonNoise, and is stored only with a
// clearance 256 times that: 2^22 units, 2^-31 to 2^-30 of its magnitude. About one such value
// in 64 goes to the exact path, and every rise below 2^-12.
constexpr double kFastLeastRise = 0x1p-7;
constexpr double kFastLeastNearHorizonRise = 0x1p-12;
constexpr double kNearHorizonNoise = 0x1p-39;
constexpr std::uint64_t kNearHorizonClearanceUnits = std::uint64_t{1} << 22;
static_assert(0x1p-31 >= 256 * kNearHorizonNoise);
constexpr double kInverseArcRadiusRatio = 1.0 / double{kArcRadiusRatio};
// 180 / PI rounded to a double: a product by it is within 2^-52 of the exact quotient.
constexpr double kDegreesPerRadian = 180.0 / double{kPi};

// 19-20. The azimuth from the offset A, as seen from a northern site: west of south for a
// satellite west of the site (D < 0), east of south otherwise.
float azimuthFromOffset(float offset, float d) {
  return d < 0 ? storeSingle(Wide{offset} + 180) : storeSingle(180 - Wide{offset});
}

// 21. A southern site counts bearings from north.
float azimuthFromNorth(float azimuth) {
  azimuth = storeSingle(Wide{azimuth} + -180);
  if (azimuth < 0) azimuth = storeSingle(Wide{azimuth} + 360);
  return azimuth;
}

// 1-5, shared by both paths: the satellite's longitude in radians (steps 2 to 4 belong to the
// site) and the longitude difference as first stored, positive when the satellite lies east
// of the site.
float storeRawDifference(const SiteQuantities& site, const CatalogueEntry& entry,
                         EntrySteps& steps) {
  const float lambdaS = steps.satelliteLongitude = storeSingle(degreesToRadians(entry.longitude));
  const float lambdaO = steps.siteLongitude = site.siteLongitude;
  steps.latitude = site.phi;
  return steps.rawDifference = storeSingle(Wide{lambdaO} - lambdaS);
}

// Whether the latitude answer, read again as typed, lies below zero.
bool typedSouthern(std::string_view latitudeText) {
  const NumberReading typed = textToNumber(latitudeText);
  if (typed.status == NumberStatus::Overflow) {
    raiseFatalError(ErrorNumber::Overflow, FailingPoint::HemisphereConversion);
  }
  if (typed.status == NumberStatus::TypeMismatch) {
    raiseFatalError(ErrorNumber::TypeMismatch, FailingPoint::HemisphereConversion);
  }
  return typed.value < 0;
}

// The site's sine and cosine of phi from one argument reduction where the C library offers
// both at once; the values are those of the two functions called apart, to the bit.
void sineAndCosine(float phi, Extended& sine, Extended& cosine) {
#if KIVRON_EXTENDED_IS_LONG_DOUBLE
  ::sincosl(phi, &sine, &cosine);
#else
  sine = extendedSin(phi);
  cosine = extendedCos(phi);
#endif
}

[[gnu::always_inline]] inline std::optional<float> centralAngleFastStep(float centralCosine);
[[gnu::always_inline]] inline bool sineAndTangentFastStep(float centralAngle, float& centralSine,
                                                          float& elevationTangent);
[[gnu::always_inline]] inline std::optional<float> angleOfTangentFastStep(float tangent);
[[gnu::always_inline]] inline std::optional<EntryEvaluation> evaluateEntryFastSteps(
    const SiteQuantities& site, const CatalogueEntry& entry, EntrySteps& steps);
}  // namespace

Extended degreesToRadians(float x) {
  return Wide{x} * kPi / 180;
}

Extended radiansToDegrees(float x) {
  return Wide{x} * 180 / kPi;
}

Extended arcCosine(float x) {
  const Wide root = squareRoot(-Wide{x} * x + 1);
  return extendedAtan(divide(x, root, FailingPoint::ArcCosineDivision)) * -1 + Wide{kPi} / 2;
}

float substitutedLatitude(float latitude, bool typedSouthern) {
  if (latitude == 0) return typedSouthern ? -kZeroLatitudeSubstitute : kZeroLatitudeSubstitute;
  // The alignment point has D = 0, so its X is the float of cos(phi) exactly: when that is
  // 1, the arc cosine divides by a zero square root. Every other entry's X is smaller.
  const float phi = storeSingle(degreesToRadians(latitude));
  if (storeSingle(extendedCos(phi)) != 1) return latitude;
  return std::signbit(latitude) ? -kZeroLatitudeSubstitute : kZeroLatitudeSubstitute;
}

SiteQuantities prepareSite(float latitude, float longitude, std::string_view latitudeText) {
  SiteQuantities site;
  // The typed text is read once: its sign decides the hemisphere of every bearing, and the
  // sign of a zero latitude, which the stored float may have lost.
  site.southern = typedSouthern(latitudeText);

  // 2. The site longitude in radians.
  site.siteLongitude = storeSingle(degreesToRadians(longitude));

  // 3-4. The latitude in radians, and the sine and cosine that every entry reads. A latitude
  // on or next to the equator is replaced for the rest of the run (substitutedLatitude); any
  // other keeps the radians, sine and cosine its test took.
  bool kept = false;
  if (latitude != 0) {
    site.phi = storeSingle(degreesToRadians(latitude));
    sineAndCosine(site.phi, site.sinPhi, site.cosPhi);
    kept = storeSingle(site.cosPhi) != 1;
  }
  if (kept) {
    site.latitude = latitude;
  } else {
    site.latitude = substitutedLatitude(latitude, latitude == 0 && site.southern);
    site.phi = storeSingle(degreesToRadians(site.latitude));
    sineAndCosine(site.phi, site.sinPhi, site.cosPhi);
  }

  // 16-18. The declination offset of a polar mount depends on the latitude alone. The
  // bracket is at least 22300, so the division cannot fail.
  float declination = storeSingle(extendedAtan(
      divide(site.sinPhi, (1 - site.cosPhi) * kEarthRadius + kArcHeight) * kEarthRadius));
  declination = storeSingle(radiansToDegrees(declination));
  if (declination < 0) declination = storeSingle(Wide{declination} * -1);
  site.declination = declination;
  return site;
}

float differenceWithinHalfTurnExact(float difference) {
  // A difference already in range is returned untouched, so every site whose satellites all
  // lie on its own side of the 0/360 meridian keeps its results bit for bit.
  if (difference >= -kPi && difference <= kPi) return difference;
  // The remainder subtracts the nearest multiple of 2 PI (the float PI, doubled exactly)
  // exactly; the result is rounded once on store.
  return storeSingle(extendedRemainder(Wide{difference}, Wide{2} * kPi));
}

std::optional<float> differenceWithinHalfTurnFast(float difference) {
  if (difference >= -kPi && difference <= kPi) return difference;
  if (!std::isfinite(difference)) return std::nullopt;
  // The remainder of two floats is itself a float, whatever the precision it is taken in: both
  // forms give it exactly.
  return static_cast<float>(std::remainder(double{difference}, 2.0 * kPi));
}

float centralAngleExact(float centralCosine) {
  return storeSingle(arcCosine(centralCosine));
}

std::optional<float> centralAngleFast(float centralCosine) {
  return centralAngleFastStep(centralCosine);
}

namespace {
std::optional<float> centralAngleFastStep(float centralCosine) {
  if (!(std::fabs(centralCosine) <= kFastCentralCosineLimit)) return std::nullopt;
  // x * x is exact in a double and 1 - x * x at least 0.0039: the root and the quotient carry
  // 2^-51.7, atan two ulp more, 2^-50.4 of an angle below PI/2, 2^-49.7 absolute; B is at
  // least 0.063 (2^-3.98), so the subtraction leaves 2^-45.6 of it.
  const double x = centralCosine;
  return singleIfClear(std::atan(x / std::sqrt(1 - x * x)) * -1 + double{kPi} / 2);
}
}  // namespace

void sineAndTangentExact(float centralAngle, float& centralSine, float& elevationTangent) {
  const Wide cosB = extendedCos(centralAngle);
  const float s = centralSine = storeSingle(squareRoot(1 - cosB * cosB));
  elevationTangent = storeSingle(divide(cosB - divide(1, kArcRadiusRatio), s));
}

bool sineAndTangentFast(float centralAngle, float& centralSine, float& elevationTangent) {
  return sineAndTangentFastStep(centralAngle, centralSine, elevationTangent);
}

namespace {
bool sineAndTangentFastStep(float centralAngle, float& centralSine, float& elevationTangent) {
  if (!(centralAngle >= kFastLeastCentralAngle && centralAngle <= kFastGreatestCentralAngle)) {
    return false;
  }
  // For B in 0..PI, sqrt(1 - cos(B)^2) is sin B, which a double gives to 2^-51 without the
  // cancellation. The exact path's 1 - cos(B)^2 carries some 2^-61 absolute, at most 2^-53
  // of sin(B)^2 >= 2^-8.
  const double b = centralAngle;
  const std::optional<float> s = singleIfClear(std::sin(b));
  if (!s) return false;
  // The rise carries 2^-52 absolute (cos B to two ulp, the quotient to half of one), about
  // 2^-45 of it; the exact path's, 2^-62. The division by the stored S adds 2^-53.
  const double rise = std::cos(b) - kInverseArcRadiusRatio;
  const double riseMagnitude = std::fabs(rise);
  if (!(riseMagnitude >= kFastLeastNearHorizonRise)) return false;
  const std::optional<float> t = riseMagnitude >= kFastLeastRise
                                     ? singleIfClear(rise / double{*s})
                                     : singleIfClear<kNearHorizonClearanceUnits>(rise / double{*s});
  if (!t) return false;
  centralSine = *s;
  elevationTangent = *t;
  return true;
}
}  // namespace

float angleOfTangentExact(float tangent) {
  return storeSingle(extendedAtan(tangent));
}

std::optional<float> angleOfTangentFast(float tangent) {
  return angleOfTangentFastStep(tangent);
}

namespace {
std::optional<float> angleOfTangentFastStep(float tangent) {
  // atan of an exact argument: 2^-51 in a double, 2^-62 in the exact path.
  return singleIfClear(std::atan(double{tangent}));
}
}  // namespace

EntryEvaluation evaluateEntry(const SiteQuantities& site, const CatalogueEntry& entry) {
  EntrySteps steps;
  return evaluateEntry(site, entry, steps);
}

EntryEvaluation evaluateEntry(const SiteQuantities& site, const CatalogueEntry& entry,
                              EntrySteps& steps) {
  if (const std::optional<EntryEvaluation> fast = evaluateEntryFastSteps(site, entry, steps)) {
    return *fast;
  }
  // Whatever the fast path stored, the exact path stores again, with the same value.
  return evaluateEntryExact(site, entry, steps);
}

EntryEvaluation evaluateEntryExact(const SiteQuantities& site, const CatalogueEntry& entry) {
  EntrySteps steps;
  return evaluateEntryExact(site, entry, steps);
}

EntryEvaluation evaluateEntryExact(const SiteQuantities& site, const CatalogueEntry& entry,
                                   EntrySteps& steps) {
  EntryEvaluation evaluation;
  LookAngles& angles = evaluation.angles;

  const Wide cosPhi = site.cosPhi;

  // 1-5. The longitude difference, then taken the short way round the earth.
  const float d = steps.difference =
      differenceWithinHalfTurnExact(storeRawDifference(site, entry, steps));

  // 6. Only the half of the arc facing the site can be seen; both bounds are strict.
  if (!(kLowerWindowBound < d && d < kUpperWindowBound)) {
    evaluation.outcome = EntryOutcome::OutsideWindow;
    return evaluation;
  }

  // 7-8. The slant range; the kilometres come from the stored miles. cos D is the same
  // extended value wherever a step reads it, so it is taken once.
  const Wide cosD = extendedCos(d);
  angles.rangeMiles =
      storeSingle(kRangeScale * squareRoot(1 - (cosPhi * cosD) * kRangeCoefficient));
  angles.rangeKm = storeSingle(Wide{angles.rangeMiles} * kKilometresPerMile);

  // 9-15. The elevation, from the central angle B between the site and the sub-satellite
  // point. cos B is taken afresh from the stored B rather than reusing X.
  const float x = steps.centralCosine = storeSingle(cosPhi * cosD);
  const float b = steps.centralAngle = centralAngleExact(x);
  sineAndTangentExact(b, steps.centralSine, steps.elevationTangent);
  const float e = steps.elevationRadians = angleOfTangentExact(steps.elevationTangent);
  angles.elevation = storeSingle(radiansToDegrees(e));
  if (angles.elevation < 0) {
    evaluation.outcome = EntryOutcome::BelowHorizon;
    return evaluation;
  }

  // 16-18. The declination, the same for every listed entry of the site.
  evaluation.declination = site.declination;

  // 19-20. The azimuth: due south on the site's meridian, otherwise from the offset A.
  if (d == 0) {
    angles.azimuth = 180;
  } else {
    const float q = steps.azimuthCotangent =
        storeSingle(divide(site.sinPhi, extendedTan(std::fabs(d))));
    const float r = steps.azimuthTangent = storeSingle(divide(1, q));
    const float a = steps.azimuthOffset = storeSingle(radiansToDegrees(angleOfTangentExact(r)));
    angles.azimuth = azimuthFromOffset(a, d);
  }

  // 21. The typed text decides, so a latitude typed as 0 stays northern although the
  // computation ran with 0.02.
  if (site.southern) angles.azimuth = azimuthFromNorth(angles.azimuth);

  // 22.
  evaluation.outcome = EntryOutcome::Listed;
  return evaluation;
}

std::optional<EntryEvaluation> evaluateEntryFast(const SiteQuantities& site,
                                                 const CatalogueEntry& entry, EntrySteps& steps) {
  return evaluateEntryFastSteps(site, entry, steps);
}

namespace {
std::optional<EntryEvaluation> evaluateEntryFastSteps(const SiteQuantities& site,
                                                      const CatalogueEntry& entry,
                                                      EntrySteps& steps) {
  EntryEvaluation evaluation;
  LookAngles& angles = evaluation.angles;

  // 1-5 call no transcendental function: the exact path's own expressions, cheap in extended
  // precision, except for the remainder, which either precision takes exactly.
  const std::optional<float> halfTurn =
      differenceWithinHalfTurnFast(storeRawDifference(site, entry, steps));
  if (!halfTurn) return std::nullopt;
  const float d = steps.difference = *halfTurn;

  // 6. The window compares the stored D, as the exact path does.
  if (!(kLowerWindowBound < d && d < kUpperWindowBound)) {
    evaluation.outcome = EntryOutcome::OutsideWindow;
    return evaluation;
  }

  // 7-9. cos phi rounded to a double (2^-53) times cos D (two ulp, 2^-51) gives X to 2^-50.4;
  // 1 - 0.295 X is at least 0.705, so the range carries no more. Nothing here cancels.
  const double cosD = std::cos(double{d});
  const double cosPhiCosD = static_cast<double>(site.cosPhi) * cosD;
  const std::optional<float> miles =
      singleIfClear(kRangeScale * std::sqrt(1 - cosPhiCosD * kRangeCoefficient));
  const std::optional<float> x = singleIfClear(cosPhiCosD);
  if (!miles || !x) return std::nullopt;
  angles.rangeMiles = *miles;
  angles.rangeKm = storeSingle(Wide{angles.rangeMiles} * kKilometresPerMile);
  steps.centralCosine = *x;

  // 10-15. Each step from the floats stored before it.
  const std::optional<float> b = centralAngleFastStep(*x);
  if (!b) return std::nullopt;
  steps.centralAngle = *b;
  if (!sineAndTangentFastStep(*b, steps.centralSine, steps.elevationTangent)) return std::nullopt;
  const std::optional<float> e = angleOfTangentFastStep(steps.elevationTangent);
  if (!e) return std::nullopt;
  steps.elevationRadians = *e;
  // The degrees from a product by 180 / PI in a double, within 2^-52 of the exact quotient.
  const std::optional<float> elevation = singleIfClear(double{*e} * kDegreesPerRadian);
  if (!elevation) return std::nullopt;
  angles.elevation = *elevation;
  if (angles.elevation < 0) {
    evaluation.outcome = EntryOutcome::BelowHorizon;
    return evaluation;
  }

  // 16-18.
  evaluation.declination = site.declination;

  // 19-20. sin phi rounded to a double (2^-53) over tan |D| (two ulp) gives Q to 2^-50.4.
  // Q within 2^-100..2^101 makes R = 1 / Q a float that neither overflows nor divides by zero.
  if (d == 0) {
    angles.azimuth = 180;
  } else {
    const std::optional<float> q =
        singleIfClear(static_cast<double>(site.sinPhi) / std::tan(std::fabs(double{d})));
    if (!q) return std::nullopt;
    steps.azimuthCotangent = *q;
    const float r = steps.azimuthTangent = storeSingle(divide(1, *q));
    const std::optional<float> a = angleOfTangentFastStep(r);
    if (!a) return std::nullopt;
    const std::optional<float> offset = singleIfClear(double{*a} * kDegreesPerRadian);
    if (!offset) return std::nullopt;
    steps.azimuthOffset = *offset;
    angles.azimuth = azimuthFromOffset(steps.azimuthOffset, d);
  }

  // 21-22.
  if (site.southern) angles.azimuth = azimuthFromNorth(angles.azimuth);
  evaluation.outcome = EntryOutcome::Listed;
  return evaluation;
}
}  // namespace

void evaluateEntries(const SiteQuantities& site, std::span<const CatalogueEntry> entries,
                     std::span<EntryEvaluation> evaluations, std::size_t& evaluated) {
  // The last two evaluations are kept and taken again for the same longitude, to the bit:
  // the built-in catalogue holds satellites that share a slot next to each other or one
  // apart.
  std::array<std::uint32_t, 2> recentBits{};
  std::array<std::size_t, 2> recentAt{};
  std::size_t kept = 0;
  evaluated = 0;
  const std::size_t count = std::min(entries.size(), evaluations.size());
  for (std::size_t i = 0; i < count; ++i) {
    const CatalogueEntry& entry = entries[i];
    const auto bits = std::bit_cast<std::uint32_t>(entry.longitude);
    if (kept > 0 && recentBits[0] == bits) {
      evaluations[i] = evaluations[recentAt[0]];
    } else if (kept > 1 && recentBits[1] == bits) {
      evaluations[i] = evaluations[recentAt[1]];
    } else {
      // Nothing reads the working quantities here: those of the fast path are never stored.
      EntrySteps fastSteps;
      if (const std::optional<EntryEvaluation> fast =
              evaluateEntryFastSteps(site, entry, fastSteps)) {
        evaluations[i] = *fast;
      } else {
        EntrySteps exactSteps;
        evaluations[i] = evaluateEntryExact(site, entry, exactSteps);
      }
      recentBits[1] = recentBits[0];
      recentAt[1] = recentAt[0];
      recentBits[0] = bits;
      recentAt[0] = i;
      kept = std::min<std::size_t>(kept + 1, 2);
    }
    evaluated = i + 1;
  }
}

EntryEvaluation evaluateEntry(float& siteLatitude, float siteLongitude,
                              std::string_view latitudeText, const CatalogueEntry& entry) {
  EntrySteps steps;
  return evaluateEntry(siteLatitude, siteLongitude, latitudeText, entry, steps);
}

EntryEvaluation evaluateEntry(float& siteLatitude, float siteLongitude,
                              std::string_view latitudeText, const CatalogueEntry& entry,
                              EntrySteps& steps) {
  const SiteQuantities site = prepareSite(siteLatitude, siteLongitude, latitudeText);
  siteLatitude = site.latitude;
  return evaluateEntry(site, entry, steps);
}

}  // namespace kivron
