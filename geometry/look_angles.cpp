#include "geometry/look_angles.h"

#include <cmath>

#include "console/text_to_number.h"

namespace kivron {
namespace {

// Every working value is widened to long double before an operation, so each expression is
// evaluated in extended precision whatever the order of its operands.
using Wide = long double;

// A value handed to a function that has no result for it.
[[noreturn]] void raiseIllegalFunctionCall() {
  raiseFatalError(ErrorNumber::IllegalFunctionCall, FailingPoint::EntryArithmetic);
}

// The square root of a step's argument; the steps only ever take roots of values they have
// shown to be non-negative, so a negative one means the arithmetic has gone wrong.
Wide squareRoot(Wide value) {
  if (value < 0 || std::isnan(value)) raiseIllegalFunctionCall();
  return sqrtl(value);
}

// `dividend / divisor`, with the zero divisor raised rather than turned into an infinity.
Wide divide(Wide dividend, Wide divisor, FailingPoint point = FailingPoint::EntryArithmetic) {
  if (divisor == 0) raiseFatalError(ErrorNumber::DivisionByZero, point);
  return dividend / divisor;
}

// D brought into -PI..PI by subtracting the nearest multiple of 2 PI (the float PI, doubled
// exactly). A difference already in range is returned untouched, so every site whose
// satellites all lie on its own side of the 0/360 meridian keeps its results bit for bit.
float differenceWithinHalfTurn(float difference) {
  if (difference >= -kPi && difference <= kPi) return difference;
  // remainderl subtracts the nearest multiple exactly; the result is rounded once on store.
  return storeSingle(remainderl(Wide{difference}, Wide{2} * kPi));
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

}  // namespace

long double degreesToRadians(float x) {
  return Wide{x} * kPi / 180;
}

long double radiansToDegrees(float x) {
  return Wide{x} * 180 / kPi;
}

long double arcCosine(float x) {
  const Wide root = squareRoot(-Wide{x} * x + 1);
  return atanl(divide(x, root, FailingPoint::ArcCosineDivision)) * -1 + Wide{kPi} / 2;
}

float substitutedLatitude(float latitude, bool typedSouthern) {
  if (latitude == 0) return typedSouthern ? -kZeroLatitudeSubstitute : kZeroLatitudeSubstitute;
  // The alignment point has D = 0, so its X is the float of cos(phi) exactly: when that is
  // 1, the arc cosine divides by a zero square root. Every other entry's X is smaller.
  const float phi = storeSingle(degreesToRadians(latitude));
  if (storeSingle(cosl(phi)) != 1) return latitude;
  return std::signbit(latitude) ? -kZeroLatitudeSubstitute : kZeroLatitudeSubstitute;
}

SiteQuantities prepareSite(float latitude, float longitude, std::string_view latitudeText) {
  SiteQuantities site;
  // The typed text is read once: its sign decides the hemisphere of every bearing, and the
  // sign of a zero latitude, which the stored float may have lost.
  site.southern = typedSouthern(latitudeText);

  // 2. The site longitude in radians.
  site.siteLongitude = storeSingle(degreesToRadians(longitude));

  // 3. A latitude on or next to the equator is replaced for the rest of the run.
  site.latitude = substitutedLatitude(latitude, latitude == 0 && site.southern);

  // 4. The latitude in radians, and the sine and cosine that every entry reads.
  site.phi = storeSingle(degreesToRadians(site.latitude));
  site.sinPhi = sinl(site.phi);
  site.cosPhi = cosl(site.phi);

  // 16-18. The declination offset of a polar mount depends on the latitude alone. The
  // bracket is at least 22300, so the division cannot fail.
  float declination = storeSingle(
      atanl(divide(site.sinPhi, (1 - site.cosPhi) * kEarthRadius + kArcHeight) * kEarthRadius));
  declination = storeSingle(radiansToDegrees(declination));
  if (declination < 0) declination = storeSingle(Wide{declination} * -1);
  site.declination = declination;
  return site;
}

EntryEvaluation evaluateEntry(const SiteQuantities& site, const CatalogueEntry& entry) {
  EntrySteps steps;
  return evaluateEntry(site, entry, steps);
}

EntryEvaluation evaluateEntry(const SiteQuantities& site, const CatalogueEntry& entry,
                              EntrySteps& steps) {
  EntryEvaluation evaluation;
  LookAngles& angles = evaluation.angles;

  // 1. The satellite's longitude in radians; steps 2 to 4 belong to the site.
  const float lambdaS = steps.satelliteLongitude = storeSingle(degreesToRadians(entry.longitude));
  const float lambdaO = steps.siteLongitude = site.siteLongitude;
  steps.latitude = site.phi;
  const Wide cosPhi = site.cosPhi;

  // 5. The longitude difference, positive when the satellite lies east of the site, then
  // taken the short way round the earth.
  steps.rawDifference = storeSingle(Wide{lambdaO} - lambdaS);
  const float d = steps.difference = differenceWithinHalfTurn(steps.rawDifference);

  // 6. Only the half of the arc facing the site can be seen; both bounds are strict.
  if (!(kLowerWindowBound < d && d < kUpperWindowBound)) {
    evaluation.outcome = EntryOutcome::OutsideWindow;
    return evaluation;
  }

  // 7-8. The slant range; the kilometres come from the stored miles. cos D is the same
  // extended value wherever a step reads it, so it is taken once.
  const Wide cosD = cosl(d);
  angles.rangeMiles =
      storeSingle(kRangeScale * squareRoot(1 - (cosPhi * cosD) * kRangeCoefficient));
  angles.rangeKm = storeSingle(Wide{angles.rangeMiles} * kKilometresPerMile);

  // 9-15. The elevation, from the central angle B between the site and the sub-satellite
  // point. cos B is taken afresh from the stored B rather than reusing X.
  const float x = steps.centralCosine = storeSingle(cosPhi * cosD);
  const float b = steps.centralAngle = storeSingle(arcCosine(x));
  const Wide cosB = cosl(b);
  const float s = steps.centralSine = storeSingle(squareRoot(1 - cosB * cosB));
  const float t = steps.elevationTangent =
      storeSingle(divide(cosB - divide(1, kArcRadiusRatio), s));
  const float e = steps.elevationRadians = storeSingle(atanl(t));
  angles.elevation = storeSingle(radiansToDegrees(e));
  if (angles.elevation < 0) {
    evaluation.outcome = EntryOutcome::BelowHorizon;
    return evaluation;
  }

  // 16-18. The declination, the same for every listed entry of the site.
  evaluation.declination = site.declination;

  // 19-20. The azimuth, as seen from a northern site: due south on the site's meridian,
  // west of south for a satellite west of the site (D < 0), east of south otherwise.
  if (d == 0) {
    angles.azimuth = 180;
  } else {
    const float q = steps.azimuthCotangent = storeSingle(divide(site.sinPhi, tanl(std::fabs(d))));
    const float r = steps.azimuthTangent = storeSingle(divide(1, q));
    float a = storeSingle(atanl(r));
    a = steps.azimuthOffset = storeSingle(radiansToDegrees(a));
    angles.azimuth = d < 0 ? storeSingle(Wide{a} + 180) : storeSingle(180 - Wide{a});
  }

  // 21. A southern site counts bearings from north. The typed text decides, so a latitude
  // typed as 0 stays northern although the computation ran with 0.02.
  if (site.southern) {
    angles.azimuth = storeSingle(Wide{angles.azimuth} + -180);
    if (angles.azimuth < 0) angles.azimuth = storeSingle(Wide{angles.azimuth} + 360);
  }

  // 22.
  evaluation.outcome = EntryOutcome::Listed;
  return evaluation;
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
