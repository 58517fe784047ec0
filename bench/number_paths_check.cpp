// A one-off proof, not a test: the fast paths of the number rendering give exactly the texts
// of the exact paths, for every one of the 2^32 float bit patterns (NaNs and infinities
// included, which the fast paths leave to the exact ones), for the free format and for each
// of the listing's three mask fields. Where a fast path gives no text, renderFree and
// renderMasked take the exact path, so those floats agree by construction; every float the
// fast path serves is rendered both ways and compared character for character.
//
// Built with the benchmarks (-DKIVRON_BENCH=ON), never run by the tests: it takes minutes.
// Usage: number_paths_check [threads]    (default: the hardware threads, at most 8)
// Prints, per rendering, the floats served by the fast path, the mismatches and the time;
// exits 1 when any text differs.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/slices.h"
#include "listing/number_rendering.h"

namespace kivron {
namespace {

// One rendering to check: the free format (no mask) or a mask field.
struct Rendering {
  const char* name;
  std::string_view mask;
};

bool sameText(const NumberText& a, const NumberText& b) {
  return a.view() == b.view();
}

struct Tally {
  std::uint64_t served = 0;
  std::uint64_t mismatches = 0;
};

// Checks the bit patterns [first, last) of one rendering; reports the first mismatches.
Tally check(const Rendering& rendering, const MaskField& field, std::uint64_t first,
            std::uint64_t last, std::mutex& report) {
  Tally tally;
  for (std::uint64_t bits = first; bits < last; ++bits) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    std::optional<NumberText> fast;
    NumberText exact;
    if (rendering.mask.empty()) {
      fast = renderFreeFast(value);
      if (!fast) continue;
      exact = renderFreeExact(value);
    } else {
      fast = renderMaskedFast(field, value);
      if (!fast) continue;
      exact = renderMaskedExact(field, value);
    }
    ++tally.served;
    if (sameText(*fast, exact)) continue;
    if (++tally.mismatches <= 5) {
      const std::lock_guard<std::mutex> lock(report);
      std::printf("  MISMATCH %s 0x%08X (%.9g): fast \"%.*s\", exact \"%.*s\"\n", rendering.name,
                  static_cast<unsigned>(bits), static_cast<double>(value),
                  static_cast<int>(fast->length), fast->chars, static_cast<int>(exact.length),
                  exact.chars);
    }
  }
  return tally;
}

int run(int threads) {
  const Rendering renderings[] = {
      {"free format", ""},
      {"\"##.#\"", "##.#"},
      {"\"###.#\"", "###.#"},
      {"\"#####,\"", "#####,"},
  };
  constexpr std::uint64_t kAllFloats = std::uint64_t{1} << 32;
  std::printf("every float bit pattern (%llu) through both paths, %d threads\n",
              static_cast<unsigned long long>(kAllFloats), threads);
  std::printf("%-12s %14s %14s %11s %9s\n", "rendering", "floats", "fast path", "mismatches",
              "seconds");
  std::uint64_t totalMismatches = 0;
  std::mutex report;
  for (const Rendering& rendering : renderings) {
    const MaskField field = parseMask(rendering.mask);
    const auto start = std::chrono::steady_clock::now();
    // Small slices handed out in turn (bench/slices.h) keep the threads equally busy: the
    // exact path is much slower for tiny magnitudes than for the others.
    constexpr std::uint64_t kSlice = std::uint64_t{1} << 20;
    std::vector<Tally> tallies(static_cast<std::size_t>(threads));
    forEachSlice(kAllFloats, kSlice, threads,
                 [&](std::uint64_t first, std::uint64_t last, int thread) {
                   const Tally part = check(rendering, field, first, last, report);
                   tallies[static_cast<std::size_t>(thread)].served += part.served;
                   tallies[static_cast<std::size_t>(thread)].mismatches += part.mismatches;
                 });
    Tally total;
    for (const Tally& tally : tallies) {
      total.served += tally.served;
      total.mismatches += tally.mismatches;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-12s %14llu %14llu %11llu %9.1f\n", rendering.name,
                static_cast<unsigned long long>(kAllFloats),
                static_cast<unsigned long long>(total.served),
                static_cast<unsigned long long>(total.mismatches), seconds);
    std::fflush(stdout);
    totalMismatches += total.mismatches;
  }
  return totalMismatches == 0 ? 0 : 1;
}

}  // namespace
}  // namespace kivron

int main(int argc, char** argv) {
  int threads = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
  if (argc > 1) threads = std::max(1, std::atoi(argv[1]));
  return kivron::run(threads);
}
