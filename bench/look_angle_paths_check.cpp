// A one-off proof, not a test: the fast path of the look angles stores exactly the floats of
// the exact path. First every step that is a function of one stored float (D from the first
// difference, B from X, S and T from B, an angle from its tangent: E from T and A from R) runs
// in both forms over all 2^32 float bit patterns; wherever the fast form serves, the floats
// must be the same. Then the steps that also read the site (cos D with cos phi, tan |D| with
// sin phi) are swept whole: every site of a 0.05 degree grid against the built-in catalogue,
// random sites against the catalogue and random satellite longitudes, and satellites placed so
// that D lies next to 0, +-PI/4, +-PI/2 and the window bounds. Each evaluation by evaluateEntry
// is compared with evaluateEntryExact: outcome, look angles, declination, every stored working
// quantity (those not reached included), or the failure raised.
//
// Built with the benchmarks (-DKIVRON_BENCH=ON), never run by the tests: it takes minutes.
// Usage: look_angle_paths_check [threads [parts]]    (threads: the hardware threads, at most 8;
// parts: 1 the steps of one float, 2 the sweeps, 3 both, the default)
// Prints, per part, the inputs, those the fast path served, the mismatches and the time;
// exits 1 when any differs.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/slices.h"
#include "floor/text_to_number.h"
#include "flow/site_pass.h"
#include "geometry/look_angles.h"

namespace kivron {
namespace {

struct Tally {
  std::uint64_t inputs = 0;
  std::uint64_t served = 0;
  std::uint64_t mismatches = 0;
  std::uint64_t failures = 0;  // evaluations where both paths raised (the same failure)

  void add(const Tally& other) {
    inputs += other.inputs;
    served += other.served;
    mismatches += other.mismatches;
    failures += other.failures;
  }
};

std::mutex reportLock;

void reportMismatch(Tally& tally, const std::string& what) {
  if (++tally.mismatches > 5) return;
  const std::lock_guard<std::mutex> lock(reportLock);
  std::printf("  MISMATCH %s\n", what.c_str());
}

std::string hex(float value) {
  char text[48];
  std::snprintf(text, sizeof text, "0x%08X (%.9g)",
                static_cast<unsigned>(std::bit_cast<std::uint32_t>(value)),
                static_cast<double>(value));
  return text;
}

void printRow(const char* part, const Tally& tally, double seconds) {
  std::printf("%-34s %13llu %13llu %9.5f%% %10llu %8.1f\n", part,
              static_cast<unsigned long long>(tally.inputs),
              static_cast<unsigned long long>(tally.served),
              tally.inputs == 0 ? 0.0
                                : 100.0 * static_cast<double>(tally.inputs - tally.served) /
                                      static_cast<double>(tally.inputs),
              static_cast<unsigned long long>(tally.mismatches), seconds);
  std::fflush(stdout);
}

// Runs `work(first, last, tally)` over [0, count) in slices (bench/slices.h), a tally for
// each thread, and sums the tallies.
Tally spread(std::uint64_t count, std::uint64_t slice, int threads,
             const std::function<void(std::uint64_t, std::uint64_t, Tally&)>& work) {
  std::vector<Tally> tallies(static_cast<std::size_t>(threads));
  forEachSlice(count, slice, threads, [&](std::uint64_t first, std::uint64_t last, int thread) {
    work(first, last, tallies[static_cast<std::size_t>(thread)]);
  });
  Tally total;
  for (const Tally& tally : tallies) total.add(tally);
  return total;
}

bool sameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// --- The steps of one float ---------------------------------------------------------------

// One step over every float: `fast` gives the served floats (false when it declines), `exact`
// the exact path's; an exact path that raises where the fast one served is a mismatch too.
struct OneFloatStep {
  const char* name;
  std::function<bool(float, float*)> fast;
  std::function<void(float, float*)> exact;
  int outputs;
};

Tally checkOneFloatStep(const OneFloatStep& step, int threads) {
  constexpr std::uint64_t kAllFloats = std::uint64_t{1} << 32;
  return spread(kAllFloats, std::uint64_t{1} << 20, threads,
                [&](std::uint64_t first, std::uint64_t last, Tally& tally) {
                  for (std::uint64_t bits = first; bits < last; ++bits) {
                    const float input = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
                    ++tally.inputs;
                    float fast[2];
                    if (!step.fast(input, fast)) continue;
                    ++tally.served;
                    float exact[2];
                    try {
                      step.exact(input, exact);
                    } catch (const FatalError&) {
                      reportMismatch(tally, std::string(step.name) + " " + hex(input) +
                                                ": the exact path raises");
                      continue;
                    }
                    for (int i = 0; i < step.outputs; ++i) {
                      if (sameBits(fast[i], exact[i])) continue;
                      reportMismatch(tally, std::string(step.name) + " " + hex(input) + ": fast " +
                                                hex(fast[i]) + ", exact " + hex(exact[i]));
                      break;
                    }
                  }
                });
}

bool oneFloatSteps(int threads) {
  const OneFloatStep steps[] = {
      {"D from the first difference",
       [](float v, float* out) {
         const std::optional<float> d = differenceWithinHalfTurnFast(v);
         if (d) out[0] = *d;
         return d.has_value();
       },
       [](float v, float* out) { out[0] = differenceWithinHalfTurnExact(v); }, 1},
      {"B from X",
       [](float v, float* out) {
         const std::optional<float> b = centralAngleFast(v);
         if (b) out[0] = *b;
         return b.has_value();
       },
       [](float v, float* out) { out[0] = centralAngleExact(v); }, 1},
      {"S and T from B", [](float v, float* out) { return sineAndTangentFast(v, out[0], out[1]); },
       [](float v, float* out) { sineAndTangentExact(v, out[0], out[1]); }, 2},
      {"E from T, A from R",
       [](float v, float* out) {
         const std::optional<float> angle = angleOfTangentFast(v);
         if (angle) out[0] = *angle;
         return angle.has_value();
       },
       [](float v, float* out) { out[0] = angleOfTangentExact(v); }, 1},
  };
  std::printf("the steps of one float, every bit pattern (2^32), %d threads\n", threads);
  std::printf("%-34s %13s %13s %10s %10s %8s\n", "step", "inputs", "fast path", "fallback",
              "mismatches", "seconds");
  bool clean = true;
  for (const OneFloatStep& step : steps) {
    const auto start = std::chrono::steady_clock::now();
    const Tally tally = checkOneFloatStep(step, threads);
    printRow(step.name, tally,
             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    clean = clean && tally.mismatches == 0;
  }
  return clean;
}

// --- Whole evaluations ----------------------------------------------------------------------

// A pattern no step stores, so that a quantity one path writes and the other leaves shows.
constexpr std::uint32_t kUntouched = 0x7FC0DEAD;

// Every stored working quantity.
constexpr float EntrySteps::*kStoredQuantities[] = {
    &EntrySteps::satelliteLongitude, &EntrySteps::siteLongitude,    &EntrySteps::latitude,
    &EntrySteps::rawDifference,      &EntrySteps::difference,       &EntrySteps::centralCosine,
    &EntrySteps::centralAngle,       &EntrySteps::centralSine,      &EntrySteps::elevationTangent,
    &EntrySteps::elevationRadians,   &EntrySteps::azimuthCotangent, &EntrySteps::azimuthTangent,
    &EntrySteps::azimuthOffset};
static_assert(std::size(kStoredQuantities) * sizeof(float) == sizeof(EntrySteps));

EntrySteps untouchedSteps() {
  EntrySteps steps;
  for (float EntrySteps::*quantity : kStoredQuantities) {
    steps.*quantity = std::bit_cast<float>(kUntouched);
  }
  return steps;
}

struct Run {
  bool failed = false;
  FatalError failure{};
  EntryEvaluation evaluation;
  EntrySteps steps = untouchedSteps();
};

template <typename Evaluate>
Run runOf(Evaluate evaluate) {
  Run run;
  try {
    run.evaluation = evaluate(run.steps);
  } catch (const FatalError& error) {
    run.failed = true;
    run.failure = error;
  }
  return run;
}

bool sameRun(const Run& a, const Run& b) {
  if (a.failed != b.failed) return false;
  for (float EntrySteps::*quantity : kStoredQuantities) {
    if (!sameBits(a.steps.*quantity, b.steps.*quantity)) return false;
  }
  if (a.failed) return a.failure.number == b.failure.number && a.failure.point == b.failure.point;
  const EntryEvaluation& x = a.evaluation;
  const EntryEvaluation& y = b.evaluation;
  return x.outcome == y.outcome && sameBits(x.angles.azimuth, y.angles.azimuth) &&
         sameBits(x.angles.elevation, y.angles.elevation) &&
         sameBits(x.angles.rangeMiles, y.angles.rangeMiles) &&
         sameBits(x.angles.rangeKm, y.angles.rangeKm) && sameBits(x.declination, y.declination);
}

// One entry for one site, both ways.
void compareEntry(const SiteQuantities& site, const CatalogueEntry& entry, Tally& tally) {
  ++tally.inputs;
  EntrySteps scratch;
  bool served = false;
  try {
    served = evaluateEntryFast(site, entry, scratch).has_value();
  } catch (const FatalError&) {
  }
  tally.served += served;
  const Run mixed = runOf([&](EntrySteps& steps) { return evaluateEntry(site, entry, steps); });
  const Run exact =
      runOf([&](EntrySteps& steps) { return evaluateEntryExact(site, entry, steps); });
  tally.failures += exact.failed;
  if (sameRun(mixed, exact)) return;
  char what[160];
  std::snprintf(what, sizeof what, "site phi %s, lambda o %s, satellite %s%s",
                hex(site.phi).c_str(), hex(site.siteLongitude).c_str(),
                hex(entry.longitude).c_str(), served ? " (fast path)" : "");
  reportMismatch(tally, what);
}

// A site as the dialogue stores it from its two answers: the longitude's negative plus 360.
struct TypedSite {
  std::string latitudeText;
  float latitude;
  float longitude;
};

TypedSite typedSite(const std::string& latitudeText, Extended longitude) {
  TypedSite site{latitudeText, storeSingle(textToNumber(latitudeText).value),
                 storeSingle(longitude)};
  if (site.longitude < 0) site.longitude = storeSingle(Extended{site.longitude} + 360);
  return site;
}

std::optional<SiteQuantities> prepared(const TypedSite& site) {
  try {
    return prepareSite(site.latitude, site.longitude, site.latitudeText);
  } catch (const FatalError&) {
    return std::nullopt;
  }
}

// The built-in catalogue as a pass walks it: the alignment point on the site's meridian.
void compareCatalogue(const TypedSite& typed, const CatalogueEntries& catalogue, Tally& tally) {
  const std::optional<SiteQuantities> site = prepared(typed);
  if (!site) return;
  CatalogueEntry alignment = catalogue.front();
  alignment.longitude = typed.longitude;
  compareEntry(*site, alignment, tally);
  for (std::size_t i = 1; i < catalogue.size(); ++i) compareEntry(*site, catalogue[i], tally);
}

std::string latitudeTextOf(double degrees, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, degrees);
  return text;
}

Tally gridSweep(int threads, const CatalogueEntries& catalogue) {
  constexpr std::uint64_t kLatitudes = 3601;   // -90 to 90 by 0.05
  constexpr std::uint64_t kLongitudes = 7201;  // -180 to 180 by 0.05
  return spread(kLatitudes * kLongitudes, 4096, threads,
                [&](std::uint64_t first, std::uint64_t last, Tally& tally) {
                  for (std::uint64_t k = first; k < last; ++k) {
                    const auto i = static_cast<long>(k / kLongitudes);
                    const auto j = static_cast<long>(k % kLongitudes);
                    const std::string text = latitudeTextOf(-90.0 + 0.05 * i, 2);
                    const TypedSite site = typedSite(text, Extended{-180} + Extended{0.05} * j);
                    compareCatalogue(site, catalogue, tally);
                  }
                });
}

// Latitudes worth a look beyond the grid: the poles, the equator and its substitute, the
// edge of the substitution, and tiny ones typed with a sign.
const char* const kSpecialLatitudes[] = {
    "90",           "-90",           "89.99999",     "-89.99999",     "0",
    "-0",           "0.01",          "-0.01",        "0.02",          "-0.02",
    "0.0139882276", "-0.0139882276", "0.0139882285", "-0.0139882285", "1E-30",
    "-1E-30",       "-1E-50",        "45",           "-45",           "81.3",
    "-81.3",        "33.7",
};

// Longitudes of sites and satellites worth a look: Greenwich from both sides, the date line,
// and magnitudes small enough for D to be tiny (a tan |D| that makes Q overflow).
const float kSpecialLongitudes[] = {0.0f,  -0.0f,  1e-38f, 1e-30f,  1e-10f,    1e-5f,  0.05f,
                                    90.0f, 180.0f, 270.0f, 359.95f, 359.9999f, 360.0f, 95.5f};

Tally randomSweep(int threads, const CatalogueEntries& catalogue) {
  constexpr std::uint64_t kSites = 2'000'000;
  return spread(kSites, 1024, threads, [&](std::uint64_t first, std::uint64_t last, Tally& tally) {
    std::mt19937_64 random(first * 0x9E3779B97F4A7C15ULL + 1);
    std::uniform_real_distribution<double> latitudes(-90.0, 90.0);
    std::uniform_real_distribution<double> longitudes(-180.0, 360.0);
    std::uniform_int_distribution<std::uint32_t> patterns;
    for (std::uint64_t k = first; k < last; ++k) {
      std::string text;
      Extended longitude = 0;
      switch (k % 4) {
        case 0:  // a latitude typed with up to 9 decimals
        case 1:
          text = latitudeTextOf(latitudes(random), static_cast<int>(k % 10));
          longitude = longitudes(random);
          break;
        case 2:  // a special latitude at a random longitude
          text = kSpecialLatitudes[random() % std::size(kSpecialLatitudes)];
          longitude = longitudes(random);
          break;
        default:  // a random latitude at a special longitude
          text = latitudeTextOf(latitudes(random), 6);
          longitude = kSpecialLongitudes[random() % std::size(kSpecialLongitudes)];
          break;
      }
      const TypedSite typed = typedSite(text, longitude);
      compareCatalogue(typed, catalogue, tally);
      const std::optional<SiteQuantities> site = prepared(typed);
      if (!site) continue;
      // Random satellites: anywhere on the arc, at a special longitude, or any finite float.
      for (int n = 0; n < 64; ++n) {
        float satellite = 0.0f;
        if (n < 48) {
          satellite = static_cast<float>(std::uniform_real_distribution<double>(0, 360)(random));
        } else if (n < 56) {
          satellite = kSpecialLongitudes[random() % std::size(kSpecialLongitudes)];
        } else {
          do satellite = std::bit_cast<float>(patterns(random));
          while (!std::isfinite(satellite));
        }
        compareEntry(*site, CatalogueEntry{"RANDOM", satellite}, tally);
      }
    }
  });
}

// Satellites placed so that D lands next to a value where the steps change character: 0 (the
// meridian, tan |D| tiny), +-PI/4 (tan |D| = 1), the true +-PI/2 and the window bounds
// (cos D tiny, tan |D| huge); 200 float steps of the satellite longitude on either side.
Tally targetedSweep(int threads) {
  constexpr std::uint64_t kSites = 40'000;
  const double targets[] = {0.0,
                            0.7853981633974483,
                            -0.7853981633974483,
                            1.5707963267948966,
                            -1.5707963267948966,
                            double{kUpperWindowBound},
                            double{kLowerWindowBound}};
  return spread(kSites, 64, threads, [&](std::uint64_t first, std::uint64_t last, Tally& tally) {
    std::mt19937_64 random(first * 0xD1B54A32D192ED03ULL + 7);
    std::uniform_real_distribution<double> latitudes(-90.0, 90.0);
    std::uniform_real_distribution<double> longitudes(0.0, 360.0);
    for (std::uint64_t k = first; k < last; ++k) {
      const std::string text = k % 8 == 0 ? kSpecialLatitudes[k / 8 % std::size(kSpecialLatitudes)]
                                          : latitudeTextOf(latitudes(random), 4);
      const TypedSite typed = typedSite(text, longitudes(random));
      const std::optional<SiteQuantities> site = prepared(typed);
      if (!site) continue;
      for (const double target : targets) {
        // lambda s = lambda o - D, in degrees west.
        const auto centre =
            static_cast<float>((double{site->siteLongitude} - target) * 180.0 / double{kPi});
        float below = centre;
        float above = centre;
        compareEntry(*site, CatalogueEntry{"TARGET", centre}, tally);
        for (int step = 0; step < 200; ++step) {
          below = std::nextafter(below, -INFINITY);
          above = std::nextafter(above, INFINITY);
          compareEntry(*site, CatalogueEntry{"TARGET", below}, tally);
          compareEntry(*site, CatalogueEntry{"TARGET", above}, tally);
        }
      }
    }
  });
}

bool wholeEvaluations(int threads) {
  const CatalogueEntries catalogue = builtInCatalogueEntries();
  std::printf("\nwhole evaluations, evaluateEntry against evaluateEntryExact, %d threads\n",
              threads);
  std::printf("%-34s %13s %13s %10s %10s %8s\n", "sweep", "entries", "fast path", "fallback",
              "mismatches", "seconds");
  struct Sweep {
    const char* name;
    std::function<Tally()> run;
  };
  const Sweep sweeps[] = {
      {"grid 0.05 deg x catalogue", [&] { return gridSweep(threads, catalogue); }},
      {"random sites x catalogue, random", [&] { return randomSweep(threads, catalogue); }},
      {"D near 0, PI/4, PI/2, the bounds", [&] { return targetedSweep(threads); }},
  };
  bool clean = true;
  for (const Sweep& sweep : sweeps) {
    const auto start = std::chrono::steady_clock::now();
    const Tally tally = sweep.run();
    printRow(sweep.name, tally,
             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::printf("%-34s %13llu raised the same failure both ways\n", "",
                static_cast<unsigned long long>(tally.failures));
    clean = clean && tally.mismatches == 0;
  }
  return clean;
}

}  // namespace
}  // namespace kivron

int main(int argc, char** argv) {
  int threads = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
  if (argc > 1) threads = std::max(1, std::atoi(argv[1]));
  const int parts = argc > 2 ? std::atoi(argv[2]) : 3;  // 1: the steps alone, 2: the sweeps
  bool clean = true;
  if (parts & 1) clean = kivron::oneFloatSteps(threads) && clean;
  if (parts & 2) clean = kivron::wholeEvaluations(threads) && clean;
  return clean ? 0 : 1;
}
