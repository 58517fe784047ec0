// The look-angle arithmetic: whether one catalogue satellite stands above the site's horizon,
// and where to point the dish at it. Every stored quantity is a float, assigned from an
// extended-precision expression (floor/extended.h: a 64-bit significand on every machine)
// and so rounded exactly once; the listed values
// are pinned to the last bit by that rule. That exact path is kept whole; a fast path in double
// precision serves the entries whose every store it can prove, and hands the others to it.
// Reading the catalogue is satellite_catalogue.h's job, writing the rows is listing/'s.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "floor/fatal_error.h"
#include "floor/single_precision.h"
#include "geometry/geometry.h"

namespace kivron {

// The fixed quantities of the computation, each the float nearest to the value written.
inline constexpr float kPi = 3.1415927f;
inline constexpr float kUpperWindowBound = 0.5f * kPi;   // halving is exact: PI/2 of the float PI
inline constexpr float kLowerWindowBound = -0.5f * kPi;  // slightly beyond the true -pi/2
inline constexpr float kArcRadiusRatio = 6.61f;          // arc radius over earth radius
inline constexpr float kRangeScale = 26475.0f;           // slant-range scale, miles
inline constexpr float kRangeCoefficient = 0.295f;
inline constexpr float kKilometresPerMile = 1.60935f;
inline constexpr float kEarthRadius = 3964.0f;  // miles
inline constexpr float kArcHeight = 22300.0f;   // miles above the surface
inline constexpr float kZeroLatitudeSubstitute = 0.02f;

/// x * PI / 180, the multiplication first, in extended precision.
Extended degreesToRadians(float x);

/// x * 180 / PI, the multiplication first, in extended precision.
Extended radiansToDegrees(float x);

/// PI/2 - atan(x / sqrt(1 - x^2)), with PI the float constant, evaluated as
/// atan(x / sqrt((-x) * x + 1)) * -1 + PI / 2. For |x| = 1 the square root is zero and the
/// division raises "Division by zero"; |x| > 1 raises "Illegal function call".
Extended arcCosine(float x);

/// The latitude the computation runs with. A latitude whose float cosine is exactly 1 would
/// make the arc cosine of the alignment point divide by zero; it becomes 0.02 with its sign.
/// That covers every |latitude| <= 0.0139882276 degrees. A zero, -0 included, becomes +0.02,
/// unless the latitude was typed below zero (`typedSouthern`: a text such as -1E-50, too
/// small for a float): then -0.02, so that the bearings are counted for the hemisphere the
/// computation ran in. Any other latitude comes back unchanged.
float substitutedLatitude(float latitude, bool typedSouthern = false);

/// The stored working quantities of one evaluation, in the order the steps store them.
/// Quantities of steps that were not reached are left as they were.
struct EntrySteps {
  float satelliteLongitude = 0.0f;  // lambda s, radians
  float siteLongitude = 0.0f;       // lambda o, radians
  float latitude = 0.0f;            // phi, radians
  float rawDifference = 0.0f;       // lambda o - lambda s, as first stored
  float difference = 0.0f;          // D after it is brought into -PI..PI
  float centralCosine = 0.0f;       // X
  float centralAngle = 0.0f;        // B
  float centralSine = 0.0f;         // S
  float elevationTangent = 0.0f;    // T
  float elevationRadians = 0.0f;    // E
  float azimuthCotangent = 0.0f;    // Q
  float azimuthTangent = 0.0f;      // R
  float azimuthOffset = 0.0f;       // A, degrees
};

/// What the evaluation of every entry shares for one site, worked out once by prepareSite:
/// the latitude as the computation runs with it, the latitude's radians, sine and cosine,
/// the site longitude in radians, the declination, and the hemisphere of the typed latitude.
/// A caller that lists many sites prepares each once and evaluates the catalogue against it.
struct SiteQuantities {
  float latitude = 0.0f;       // degrees north, after substitutedLatitude
  float siteLongitude = 0.0f;  // lambda o, radians
  float phi = 0.0f;            // the latitude in radians
  Extended sinPhi = 0;         // sin(phi) and cos(phi) in extended precision, as the steps
  Extended cosPhi = 1;         // read them: never stored, so never rounded
  float declination = 0.0f;    // degrees, never negative
  bool southern = false;       // the latitude answer, as typed, lies below zero
};

/// The quantities of the site whose latitude answer `latitudeText` was stored as `latitude`
/// (degrees north), at `longitude` (degrees west). The text is read here once, for its sign
/// alone; a text the conversion rejects raises "Overflow" or "Type mismatch" at
/// HemisphereConversion. Nothing else can fail.
SiteQuantities prepareSite(float latitude, float longitude, std::string_view latitudeText);

/// Evaluates one catalogue entry for a prepared site: OutsideWindow when the longitude
/// difference is not strictly within +-PI/2, BelowHorizon for a negative elevation, otherwise
/// Listed with the look angles and the site's declination. Raises "Division by zero",
/// "Overflow" or "Illegal function call" when the arithmetic fails. Takes the fast path, and
/// the exact path wherever the fast one declines: the results, the stored working quantities
/// and the failures are those of evaluateEntryExact, to the bit.
EntryEvaluation evaluateEntry(const SiteQuantities& site, const CatalogueEntry& entry);

/// The same, also giving the stored working quantities.
EntryEvaluation evaluateEntry(const SiteQuantities& site, const CatalogueEntry& entry,
                              EntrySteps& steps);

/// Evaluates `entries` in order for the prepared site into `evaluations` (as many as both
/// hold), each as evaluateEntry gives it; an entry on the longitude of one of the two
/// evaluated before it takes that one's evaluation again, to the bit. `evaluated` counts
/// those done as it goes: when an entry raises, the ones before it are in place.
void evaluateEntries(const SiteQuantities& site, std::span<const CatalogueEntry> entries,
                     std::span<EntryEvaluation> evaluations, std::size_t& evaluated);

/// The exact path: every step in extended precision, every quantity stored as a float once.
/// It defines what evaluateEntry gives.
EntryEvaluation evaluateEntryExact(const SiteQuantities& site, const CatalogueEntry& entry);

/// The same, also giving the stored working quantities.
EntryEvaluation evaluateEntryExact(const SiteQuantities& site, const CatalogueEntry& entry,
                                   EntrySteps& steps);

/// The fast path: the same steps, the transcendental functions in double precision, each
/// stored float checked to be the one the exact path stores and each later step started from
/// it. Gives nothing when a check declines; `steps` then holds only quantities the exact path
/// stores as well, with the values it stores. Raises only in the steps it shares with the exact
/// path, with the same failure.
std::optional<EntryEvaluation> evaluateEntryFast(const SiteQuantities& site,
                                                 const CatalogueEntry& entry, EntrySteps& steps);

// The steps that are functions of one stored float, each in its exact form (what the exact
// path runs) and its fast form (the same float, or nothing where double precision cannot
// tell). bench/look_angle_paths_check.cpp runs both forms over every float.

/// Step 5: the difference D brought into -PI..PI, by the nearest multiple of 2 PI.
float differenceWithinHalfTurnExact(float difference);
std::optional<float> differenceWithinHalfTurnFast(float difference);

/// Step 10: the central angle B, the arc cosine of X, stored. Raises as arcCosine does.
float centralAngleExact(float centralCosine);
std::optional<float> centralAngleFast(float centralCosine);

/// Steps 11-12: S = sqrt(1 - cos(B)^2), stored first, then T = (cos B - 1 / 6.61) / S. Raises
/// "Division by zero" when S is 0. The fast form stores both or neither, and answers whether
/// it did.
void sineAndTangentExact(float centralAngle, float& centralSine, float& elevationTangent);
bool sineAndTangentFast(float centralAngle, float& centralSine, float& elevationTangent);

/// Steps 13 and 20: an angle in radians from its tangent, atan(T) for E and atan(R) for A,
/// stored.
float angleOfTangentExact(float tangent);
std::optional<float> angleOfTangentFast(float tangent);

/// prepareSite and one evaluation in a single call, for a caller that holds the site as the
/// driver stores it and evaluates few entries. `siteLatitude` is the stored latitude: when
/// substitutedLatitude changes it, the replacement is written back and stays for the rest of
/// the run. `latitudeText` is the latitude answer as typed; its sign, not that of the stored
/// latitude, decides the hemisphere. Raises what prepareSite and the evaluation raise; the
/// site is prepared again at every call, so a pass over the catalogue prepares it once
/// itself.
EntryEvaluation evaluateEntry(float& siteLatitude, float siteLongitude,
                              std::string_view latitudeText, const CatalogueEntry& entry);

/// The same, also giving the stored working quantities.
EntryEvaluation evaluateEntry(float& siteLatitude, float siteLongitude,
                              std::string_view latitudeText, const CatalogueEntry& entry,
                              EntrySteps& steps);

}  // namespace kivron
