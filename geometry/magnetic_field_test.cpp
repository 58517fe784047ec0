/*
 * Holds the model evaluation to three outside references: a printed table, a slow summation
 * written here, and an external command-line tool. Both computed references and the check of the
 * compiled table take their coefficients from one reader of the data file, so a mistake in the
 * compiled numbers cannot hide by appearing on both sides. The table samples two heights, while
 * the computed references are compared at zero height and at other places and dates. The last
 * tests cover the compass verdict's limits and the conversion of a date to a decimal year. The
 * tool comparison needs the MagneticField command on the path and fails without it.
 */
#include "geometry/magnetic_field.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/wmm_coefficients.h"

namespace kivron {
namespace {

// NOAA's published test values for WMM2025 (data/WMM2025_TEST_VALUES.txt), as printed:
// components to 0.1 nT, angles to 0.01 degree.
struct NoaaValue {
  // The order follows the table's columns, because the rows are filled by position. Latitude
  // counts north, longitude east, z down and declination east of north.
  double year, heightKm, latitude, longitude;
  double x, y, z, h, f, inclination, declination;
};
constexpr NoaaValue kNoaaValues[] = {
    // year  km  lat  lon        X        Y         Z        H        F       I      D
    {2025.0, 0, 80, 0, 6521.6, 145.9, 54791.5, 6523.2, 55178.5, 83.21, 1.28},
    {2025.0, 0, 0, 120, 39677.8, -109.6, -10580.2, 39677.9, 41064.3, -14.93, -0.16},
    {2025.0, 0, -80, 240, 6117.5, 15751.9, -52022.5, 16898.1, 54698.2, -72.00, 68.78},
    {2025.0, 100, 80, 0, 6216.0, 92.4, 52598.8, 6216.7, 52964.9, 83.26, 0.85},
    {2025.0, 100, 0, 120, 37688.6, -96.2, -10152.1, 37688.7, 39032.1, -15.08, -0.15},
    {2025.0, 100, -80, 240, 5907.6, 14780.3, -49540.7, 15917.1, 52035.0, -72.19, 68.21},
    {2027.5, 0, 80, 0, 6500.8, 294.5, 54869.4, 6507.5, 55253.9, 83.24, 2.59},
    {2027.5, 0, 0, 120, 39701.6, -167.4, -10381.8, 39702.0, 41036.9, -14.65, -0.24},
    {2027.5, 0, -80, 240, 6200.7, 15730.3, -51783.7, 16908.3, 54474.2, -71.92, 68.49},
    {2027.5, 100, 80, 0, 6196.7, 233.8, 52670.5, 6201.1, 53034.3, 83.29, 2.16},
    {2027.5, 100, 0, 120, 37711.5, -148.7, -9969.8, 37711.8, 39007.4, -14.81, -0.23},
    {2027.5, 100, -80, 240, 5984.0, 14760.1, -49317.7, 15927.0, 51825.7, -72.10, 67.93},
};

// Half a unit of the printed last digit, and a hair for the binary representation.
constexpr double kHalfTenthNt = 0.05 + 1e-6;
// A computed 1.284 passes against a printed 1.28, while 1.286 would have been printed as 1.29 and
// fails.
constexpr double kHalfHundredthDegree = 0.005 + 1e-9;

TEST(MagneticField, ReproducesNoaaTestValuesWithinTheirRounding) {
  for (const NoaaValue& v : kNoaaValues) {
    SCOPED_TRACE(testing::Message() << v.year << " " << v.heightKm << " km " << v.latitude << " N "
                                    << v.longitude << " E");
    // Height comes second in the table but last in the call.
    const MagneticField field = evaluateMagneticField(v.year, v.latitude, v.longitude, v.heightKm);
    EXPECT_NEAR(field.north, v.x, kHalfTenthNt);
    EXPECT_NEAR(field.east, v.y, kHalfTenthNt);
    EXPECT_NEAR(field.down, v.z, kHalfTenthNt);
    EXPECT_NEAR(field.horizontal, v.h, kHalfTenthNt);
    EXPECT_NEAR(field.total, v.f, kHalfTenthNt);
    EXPECT_NEAR(field.inclination, v.inclination, kHalfHundredthDegree);
    EXPECT_NEAR(field.declination, v.declination, kHalfHundredthDegree);
  }
}

// The coefficient file read afresh, line by line, for the checks below.
std::vector<WmmCoefficient> readCoefficientFile(double& epoch) {
  // The source folder is joined to the path at compile time, so the test does not depend on the
  // directory it runs in. If the file cannot be opened, the line stays empty and std::stod throws,
  // so a missing file never passes for an empty table.
  std::ifstream file(KIVRON_SOURCE_DIR "/data/WMM2025.COF");
  std::string line;
  std::getline(file, line);
  epoch = std::stod(line);
  std::vector<WmmCoefficient> rows;
  // A row of nines closes the table. Searching backwards from position 0 can match only at the
  // start of the line, so 9999 further along does not end the reading.
  while (std::getline(file, line) && line.rfind("9999", 0) != 0) {
    std::istringstream fields(line);
    WmmCoefficient c{};
    fields >> c.n >> c.m >> c.g >> c.h >> c.gRate >> c.hRate;
    rows.push_back(c);
  }
  return rows;
}

TEST(MagneticField, CompiledCoefficientsEqualTheFile) {
  double epoch = 0;
  const std::vector<WmmCoefficient> rows = readCoefficientFile(epoch);
  // Stops the test on a mismatch, because the loop below indexes the compiled table by the file's
  // row count.
  ASSERT_EQ(rows.size(), kWmm2025.coefficients.size());
  EXPECT_EQ(kWmm2025.epoch, epoch);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i + 1);
    const WmmCoefficient& a = kWmm2025.coefficients[i];
    EXPECT_EQ(a.n, rows[i].n);
    EXPECT_EQ(a.m, rows[i].m);
    // Compared exactly, without a tolerance, so that a single wrong digit in a coefficient fails.
    EXPECT_EQ(a.g, rows[i].g);
    EXPECT_EQ(a.h, rows[i].h);
    EXPECT_EQ(a.gRate, rows[i].gRate);
    EXPECT_EQ(a.hRate, rows[i].hRate);
  }
}

// A second evaluation of the model that shares nothing with the program's: the potential
// summed plainly with unnormalised Legendre functions and Schmidt factors, on geocentric
// spherical coordinates, and the field taken as its numerical gradient.
class PlainSummation {
 public:
  // The reader writes the epoch through its reference argument while rows_ is being initialised,
  // which relies on epoch_ being declared first.
  PlainSummation() : rows_(readCoefficientFile(epoch_)) {}

  // Works at zero height on the ellipsoid. It goes to geocentric coordinates, differentiates the
  // potential there and turns the result back to the geodetic horizon. Inclination and total are
  // not filled in.
  MagneticField field(double year, double latitude, double longitudeEast) const {
    constexpr double kA = 6378137.0, kF = 1 / 298.257223563, kE2 = kF * (2 - kF);
    const double phi = latitude * std::numbers::pi / 180;
    const double lambda = longitudeEast * std::numbers::pi / 180;
    const double rc = kA / std::sqrt(1 - kE2 * std::sin(phi) * std::sin(phi));
    // Distance from the earth's axis and height above the equatorial plane of the point on the
    // ellipsoid.
    const double p = rc * std::cos(phi), z = rc * (1 - kE2) * std::sin(phi);
    const double r = std::hypot(p, z), phiPrime = std::asin(z / r);
    constexpr double kDr = 1.0, kDa = 1e-6;  // metres and radians, for the differences
    // The field is minus the gradient of the potential. Dividing by the arc length, about 12.7 m
    // for the two steps together, turns nT times metres into nT.
    const double xPrime =
        -(potential(year, r, phiPrime + kDa, lambda) - potential(year, r, phiPrime - kDa, lambda)) /
        (2 * kDa * r);
    // A step in longitude covers less ground towards the poles, hence the cosine. It vanishes at a
    // pole, so this method is for sites away from them.
    const double yPrime =
        -(potential(year, r, phiPrime, lambda + kDa) - potential(year, r, phiPrime, lambda - kDa)) /
        (2 * kDa * r * std::cos(phiPrime));
    // No minus sign here: down is against the direction of growing r, which cancels the gradient's
    // own.
    const double zPrime =
        (potential(year, r + kDr, phiPrime, lambda) - potential(year, r - kDr, phiPrime, lambda)) /
        (2 * kDr);
    // Geocentric and geodetic verticals differ by up to about 0.19 degrees. At latitude 33.7 the
    // tilt is about -0.178 degrees, which for a down component of 40,000 nT shifts north by some
    // 124 nT.
    const double tilt = phiPrime - phi;
    MagneticField f;
    f.north = xPrime * std::cos(tilt) - zPrime * std::sin(tilt);
    f.east = yPrime;
    f.down = xPrime * std::sin(tilt) + zPrime * std::cos(tilt);
    f.horizontal = std::hypot(f.north, f.east);
    f.declination = std::atan2(f.east, f.north) * 180 / std::numbers::pi;
    return f;
  }

 private:
  double potential(double year, double r, double phiPrime, double lambda) const {
    // The model's reference radius, which is not the ellipsoid's axis used for the site's
    // position.
    constexpr double kRadius = 6371200.0;
    const double x = std::sin(phiPrime), s = std::cos(phiPrime);
    double sum = 0;
    for (const WmmCoefficient& c : rows_) {
      // Coefficients change linearly from the epoch: 2026.98 adds 1.98 years of the yearly rate.
      const double g = c.g + (year - epoch_) * c.gRate;
      const double h = c.h + (year - epoch_) * c.hRate;
      sum += std::pow(kRadius / r, c.n + 1) *
             (g * std::cos(c.m * lambda) + h * std::sin(c.m * lambda)) * schmidt(c.n, c.m, x, s);
    }
    return kRadius * sum;
  }

  // Starts from the function with n equal to m and climbs in degree with m fixed. For n = 2, m = 0
  // it goes 1, x, (3x² - 1) / 2. No alternating sign (-1)^m is applied, as is usual in
  // geomagnetism.
  static double schmidt(int n, int m, double x, double s) {
    double pmm = 1;  // (2m - 1)!! s^m
    for (int i = 1; i <= m; ++i) pmm *= (2 * i - 1) * s;
    double previous = 0, current = pmm;
    for (int k = m + 1; k <= n; ++k) {
      const double next = ((2 * k - 1) * x * current - (k + m - 1) * previous) / (k - m);
      previous = current;
      current = next;
    }
    if (m == 0) return current;
    // std::tgamma(k + 1) is k factorial, taken in floating point because 24! at degree and order
    // 12 overflows a 64-bit integer. For n = 2, m = 1 the factor is sqrt(2 / 6).
    return current * std::sqrt(2 * std::tgamma(n - m + 1) / std::tgamma(n + m + 1));
  }

  // Must stay declared before rows_: members are initialised in this order, and the other way
  // round this 0 would overwrite the epoch just read.
  double epoch_ = 0;
  std::vector<WmmCoefficient> rows_;
};

TEST(MagneticField, AgreesWithAPlainSummationAtRealSites) {
  struct Site {
    const char* name;
    double year, latitude, longitudeEast;
  };
  constexpr Site kSites[] = {
      {"Paris, Texas", 2026.98, 33.7, -95.5}, {"Reykjavik", 2025.3, 64.15, -21.94},
      {"Sydney", 2029.9, -33.87, 151.21},     {"Quito", 2027.0, -0.18, -78.47},
      {"Longyearbyen", 2028.5, 78.22, 15.65},
  };
  const PlainSummation reference;
  for (const Site& site : kSites) {
    SCOPED_TRACE(site.name);
    const MagneticField expected = reference.field(site.year, site.latitude, site.longitudeEast);
    const MagneticField field = evaluateMagneticField(site.year, site.latitude, site.longitudeEast);
    EXPECT_NEAR(field.north, expected.north, 0.01);
    EXPECT_NEAR(field.east, expected.east, 0.01);
    EXPECT_NEAR(field.down, expected.down, 0.01);
    // The stricter check: with 10,000 nT horizontal, 1e-5 degree is only about 0.002 nT sideways.
    EXPECT_NEAR(field.declination, expected.declination, 1e-5);
  }
}

// GeographicLib's own MagneticField tool, fed the same coefficient file in its model format
// (a text header and the coefficients as little-endian doubles: the main field, then its
// yearly change), in a folder of the test's own.
class MagneticFieldTool {
 public:
  // Both streams are local, so they are flushed and closed when the constructor ends, before
  // field() can start the tool.
  MagneticFieldTool() {
    // A fresh folder under the system's temporary one, removed with the tool.
    std::string folder = (std::filesystem::temp_directory_path() / "kivron-wmm-XXXXXX").string();
    folder_ = mkdtemp(folder.data());
    double epoch = 0;
    const std::vector<WmmCoefficient> rows = readCoefficientFile(epoch);
    constexpr int kN = kWmmDegree;
    // For degree 12 there are 91 cosine terms and 78 sine terms, the 13 of order 0 being left out
    // of the latter.
    const int cSize = (kN + 1) * (kN + 2) / 2, sSize = cSize - (kN + 1);
    std::vector<double> c(cSize), s(sSize), cRate(cSize), sRate(sSize);
    for (const WmmCoefficient& row : rows) {
      // Terms are stored order by order, with the degree rising within each. For degree 12, (n, m)
      // = (12, 0) lands at 12, (1, 1) at 13 and (12, 12) at 90, the last place.
      const int k = row.m * kN - row.m * (row.m - 1) / 2 + row.n;
      c[k] = row.g;
      cRate[k] = row.gRate;
      if (row.m > 0) {
        s[k - (kN + 1)] = row.h;
        sRate[k - (kN + 1)] = row.hRate;
      }
    }
    std::ofstream header(folder_ + "/wmm2025.wmm");
    // The ID has to equal the eight characters that open the binary file, and the file names have
    // to match the model name given to the tool.
    header << "WMMF-1\nName wmm2025\nRadius 6371200\nNumModels 1\nEpoch " << epoch
           << "\nDeltaEpoch 5\nMinTime 2025\nMaxTime 2030\nMinHeight -1000\n"
           << "MaxHeight 850000\nNormalization Schmidt\nID WMM2025A\n";
    std::ofstream binary(folder_ + "/wmm2025.wmm.cof", std::ios::binary);
    binary.write("WMM2025A", 8);
    // Little-endian whatever the machine's order, byte by byte.
    auto writeLittleEndian = [&binary](std::uint64_t bits, int bytes) {
      for (int i = 0; i < bytes; ++i) binary.put(static_cast<char>((bits >> (8 * i)) & 0xFF));
    };
    for (const auto* set : {&c, &s, &cRate, &sRate}) {
      // Each cosine and sine pair is preceded by its degree and order, here equal, so they are
      // written only before a cosine set.
      if (set == &c || set == &cRate) {
        writeLittleEndian(static_cast<std::uint32_t>(kN), 4);
        writeLittleEndian(static_cast<std::uint32_t>(kN), 4);
      }
      for (const double value : *set) writeLittleEndian(std::bit_cast<std::uint64_t>(value), 8);
    }
  }
  ~MagneticFieldTool() { std::filesystem::remove_all(folder_); }

  /// The tool's declination, horizontal, north, east and down components; false when it
  /// cannot be run.
  bool field(double year, double latitude, double longitudeEast, MagneticField& field) const {
    std::ostringstream command;
    // The stream prints six significant digits, enough for 2026.98 or -149.9; a site given more
    // finely would reach the tool rounded.
    command << "echo " << latitude << ' ' << longitudeEast << " | MagneticField -d " << folder_
            << " -n wmm2025 -p 4 -t " << year << " 2>/dev/null";
    FILE* pipe = popen(command.str().c_str(), "r");
    if (pipe == nullptr) return false;
    char line[256] = {};
    // popen starts a shell, so it succeeds even when the tool is not installed; the absence shows
    // only here, as no output.
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    if (!read) return false;
    std::istringstream values(line);
    values >> field.declination >> field.inclination >> field.horizontal >> field.north >>
        field.east >> field.down >> field.total;
    // Fails unless seven numbers were read, so a line of other text is not taken for a result.
    return !values.fail();
  }

 private:
  std::string folder_;
};

TEST(MagneticField, AgreesWithGeographicLibsOwnTool) {
  struct Site {
    const char* name;
    double year, latitude, longitudeEast;
  };
  constexpr Site kSites[] = {
      {"Paris, Texas", 2026.98, 33.7, -95.5},
      {"Tromso", 2025.5, 69.65, 18.96},
      {"Cape Town", 2028.25, -33.92, 18.42},
      {"Anchorage", 2029.0, 61.22, -149.9},
  };
  const MagneticFieldTool tool;
  for (const Site& site : kSites) {
    SCOPED_TRACE(site.name);
    MagneticField expected;
    // Ends the test at once, since without the tool's values there is nothing to compare.
    ASSERT_TRUE(tool.field(site.year, site.latitude, site.longitudeEast, expected))
        << "MagneticField (geographiclib-tools) did not run: scripts/install-deps installs it";
    const MagneticField field = evaluateMagneticField(site.year, site.latitude, site.longitudeEast);
    EXPECT_NEAR(field.declination, expected.declination, 1e-4);
    EXPECT_NEAR(field.inclination, expected.inclination, 1e-4);
    EXPECT_NEAR(field.horizontal, expected.horizontal, 1e-3);
    EXPECT_NEAR(field.north, expected.north, 1e-3);
    EXPECT_NEAR(field.east, expected.east, 1e-3);
    EXPECT_NEAR(field.down, expected.down, 1e-3);
  }
}

TEST(MagneticField, CompassVerdicts) {
  // One field serves several years below: the verdict takes the year separately, so only the date
  // limits are being tried.
  const MagneticField paris = evaluateMagneticField(2026.0, 33.7, -95.5);
  EXPECT_EQ(compassVerdict(2026.0, paris), CompassVerdict::Usable);
  EXPECT_EQ(compassVerdict(2025.0, paris), CompassVerdict::Usable);
  EXPECT_EQ(compassVerdict(2030.0, paris), CompassVerdict::Usable);
  EXPECT_EQ(compassVerdict(2024.999, paris), CompassVerdict::OutsideModelYears);
  // Both ends of the model's span are usable; 2030.003 is about one day past the end.
  EXPECT_EQ(compassVerdict(2030.003, paris), CompassVerdict::OutsideModelYears);
  // Near the north magnetic pole (about 85.8 N, 139 E in 2026) the horizontal field is a few
  // hundred nT; the NOAA row at 80 N 0 E, 6,500 nT, is still a compass's.
  const MagneticField pole = evaluateMagneticField(2026.0, 85.8, 139.0);
  // Confirms the premise first, that this place really is below the limit.
  EXPECT_LT(pole.horizontal, kWeakestCompassFieldNt);
  EXPECT_EQ(compassVerdict(2026.0, pole), CompassVerdict::FieldTooWeak);
  EXPECT_EQ(compassVerdict(2025.0, evaluateMagneticField(2025.0, 80, 0)), CompassVerdict::Usable);
}

TEST(MagneticField, DecimalYearCountsDaysBeforeTheDate) {
  EXPECT_EQ(decimalYearOf(2025, 1, 1), 2025.0);
  // 181 days fill January to June, and July 1 makes 182 before July 2.
  EXPECT_DOUBLE_EQ(decimalYearOf(2025, 7, 2), 2025.0 + 182.0 / 365.0);
  EXPECT_DOUBLE_EQ(decimalYearOf(2028, 3, 1), 2028.0 + 60.0 / 366.0);  // a leap year
  EXPECT_DOUBLE_EQ(decimalYearOf(2030, 1, 1), 2030.0);
  // The first date whose decimal year passes 2030.0, the last year accepted above.
  EXPECT_DOUBLE_EQ(decimalYearOf(2030, 1, 2), 2030.0 + 1.0 / 365.0);
}

}  // namespace
}  // namespace kivron
