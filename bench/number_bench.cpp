// Speed of the number paths that every listing row and every answer go through: the free
// format, the three mask fields, and the text-to-number conversion.
#include <benchmark/benchmark.h>

#include <string_view>

#include "floor/text_to_number.h"
#include "listing/number_rendering.h"

namespace kivron {
namespace {

// Values of the kind a listing row holds: longitudes, angles, ranges.
constexpr float kRowValues[] = {93.5f,     180.0f,    107.3f,  283.5f,   45.123456f, 5.470376f,
                                50.75563f, 176.3987f, 359.96f, 22300.4f, 23076.73f,  41679.6f};
constexpr int kRowValueCount = sizeof kRowValues / sizeof kRowValues[0];

void BM_RenderFree(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    NumberText text = renderFree(kRowValues[i]);
    benchmark::DoNotOptimize(text);
    if (++i == kRowValueCount) i = 0;
  }
}
BENCHMARK(BM_RenderFree);

void BM_RenderFreeExact(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    NumberText text = renderFreeExact(kRowValues[i]);
    benchmark::DoNotOptimize(text);
    if (++i == kRowValueCount) i = 0;
  }
}
BENCHMARK(BM_RenderFreeExact);

// Floats with the longest exact expansions (tiny magnitudes, about 110 digits) are the
// slowest to read; no listing value comes near them, but the bound is worth knowing.
void BM_RenderFreeTiny(benchmark::State& state) {
  const float tiny[] = {0x1.fffffep-127f, 0x1.234566p-140f, 0x1.7ffffep-130f};
  int i = 0;
  for (auto _ : state) {
    NumberText text = renderFree(tiny[i]);
    benchmark::DoNotOptimize(text);
    if (++i == 3) i = 0;
  }
}
BENCHMARK(BM_RenderFreeTiny);

void BM_RenderMasked(benchmark::State& state, std::string_view mask) {
  int i = 0;
  for (auto _ : state) {
    NumberText text = renderMasked(mask, kRowValues[i]);
    benchmark::DoNotOptimize(text);
    if (++i == kRowValueCount) i = 0;
  }
}
BENCHMARK_CAPTURE(BM_RenderMasked, elevation, std::string_view("##.#"));
BENCHMARK_CAPTURE(BM_RenderMasked, azimuth, std::string_view("###.#"));
BENCHMARK_CAPTURE(BM_RenderMasked, range, std::string_view("#####,"));

// The listing parses its masks once; the fast path against the exact one, per field.
void BM_RenderParsedField(benchmark::State& state, std::string_view mask, bool exact) {
  const MaskField field = parseMask(mask);
  int i = 0;
  for (auto _ : state) {
    NumberText text =
        exact ? renderMaskedExact(field, kRowValues[i]) : renderMasked(field, kRowValues[i]);
    benchmark::DoNotOptimize(text);
    if (++i == kRowValueCount) i = 0;
  }
}
BENCHMARK_CAPTURE(BM_RenderParsedField, elevation, std::string_view("##.#"), false);
BENCHMARK_CAPTURE(BM_RenderParsedField, elevation_exact, std::string_view("##.#"), true);
BENCHMARK_CAPTURE(BM_RenderParsedField, range, std::string_view("#####,"), false);
BENCHMARK_CAPTURE(BM_RenderParsedField, range_exact, std::string_view("#####,"), true);

void BM_TextToNumber(benchmark::State& state, std::string_view text) {
  for (auto _ : state) {
    NumberReading reading = textToNumber(text);
    benchmark::DoNotOptimize(reading);
  }
}
BENCHMARK_CAPTURE(BM_TextToNumber, latitude, std::string_view("40.7128"));
BENCHMARK_CAPTURE(BM_TextToNumber, catalogue, std::string_view(" 107.3"));
BENCHMARK_CAPTURE(BM_TextToNumber, eighteen_digits, std::string_view("-95.1234567890123456"));
BENCHMARK_CAPTURE(BM_TextToNumber, large_exponent, std::string_view("1.2345678E-300"));
BENCHMARK_CAPTURE(BM_TextToNumber, based, std::string_view("&H7FFF"));

}  // namespace
}  // namespace kivron
