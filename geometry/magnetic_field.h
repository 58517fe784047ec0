// The earth's magnetic field at a site, from the World Magnetic Model 2025 built into the
// program (wmm_coefficients.h): the field's components and the declination a compass needs.
// The spherical-harmonic sum and the WGS 84 geodesy are GeographicLib's; when the model may
// not be used (outside its years, or too near a magnetic pole) is decided here too.
#pragma once

namespace kivron {

/// The first and last decimal years the model is made for.
inline constexpr double kWmmFirstYear = 2025.0;
inline constexpr double kWmmLastYear = 2030.0;
/// Below this horizontal field strength a compass needle is not to be trusted: the model's
/// own blackout zone around the magnetic poles, where its makers warn the declination is
/// unreliable.
inline constexpr double kWeakestCompassFieldNt = 2000.0;
/// Below this, and not below kWeakestCompassFieldNt, the model's makers advise caution: the
/// needle still settles, but local disturbances turn it more.
inline constexpr double kCautionCompassFieldNt = 6000.0;

/// The field at one place and time; components in nT, angles in degrees.
struct MagneticField {
  double north = 0.0;        // X
  double east = 0.0;         // Y
  double down = 0.0;         // Z
  double horizontal = 0.0;   // H
  double total = 0.0;        // F
  double inclination = 0.0;  // I, downward positive
  double declination = 0.0;  // D, east of true north positive
};

/// The model's field at geodetic `latitude` (degrees north), `longitudeEast` (degrees east)
/// and `heightKm` above the WGS 84 ellipsoid, at `decimalYear`. The model is evaluated at any
/// year; whether that year is the model's is compassVerdict's business.
MagneticField evaluateMagneticField(double decimalYear, double latitude, double longitudeEast,
                                    double heightKm = 0.0);

/// Whether a compass bearing can be given from `field` at `decimalYear`.
enum class CompassVerdict { Usable, OutsideModelYears, FieldTooWeak };
CompassVerdict compassVerdict(double decimalYear, const MagneticField& field);

/// The decimal year of 0 h UTC on a date, as the model's makers count it: the year plus the
/// days gone before the date over the days of the year (1 January is the whole year).
double decimalYearOf(int year, int month, int day);

}  // namespace kivron
