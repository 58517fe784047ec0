// The World Magnetic Model's coefficients, compiled into the program. The numbers come from
// data/WMM2025.COF, turned into a source file when the build is configured
// (cmake/wmm_coefficients.cmake); magnetic_field.h evaluates the model from them.
#pragma once

#include <array>

namespace kivron {

/// Degree and order of the model, and so the number of (n, m) rows: n from 1 to 12, m from
/// 0 to n.
inline constexpr int kWmmDegree = 12;
inline constexpr int kWmmCoefficientCount = kWmmDegree * (kWmmDegree + 3) / 2;

/// One line of the coefficient file: Schmidt semi-normalised Gauss coefficients in nT at the
/// epoch, and their yearly change in nT per year.
struct WmmCoefficient {
  int n;
  int m;
  double g;
  double h;
  double gRate;
  double hRate;
};

struct WmmModel {
  double epoch;      // decimal year of the coefficients
  const char* name;  // as the file's first line gives it
  std::array<WmmCoefficient, kWmmCoefficientCount> coefficients;
};

/// WMM2025, valid from 2025.0 to 2030.0.
extern const WmmModel kWmm2025;

}  // namespace kivron
