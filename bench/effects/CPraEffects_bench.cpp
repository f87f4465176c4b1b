#include "effects/CPraEffects.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace mervo {
namespace {

constexpr size_t kBlockValues = 2048;  // one capture buffer of 4096 bytes
constexpr int32_t kRateHz = 44100;

// A singer-like test signal: two partials and a little noise, at a moderate level.
std::vector<int16_t> Signal(size_t values) {
  std::vector<int16_t> out(values);
  uint32_t seed = 12345;
  for (size_t i = 0; i < values; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double t = static_cast<double>(i) / kRateHz;
    const double v = 6000 * std::sin(2 * std::numbers::pi * 220 * t) +
                     2000 * std::sin(2 * std::numbers::pi * 1760 * t) +
                     static_cast<int32_t>(seed >> 22) - 512;
    out[i] = static_cast<int16_t>(v);
  }
  return out;
}

CPraEffects AllOn() {
  CPraEffects fx;
  fx.Configure(kRateHz);
  const int32_t gains[CPraEffects::kBandCount] = {4, -3, 2, 0, -6, 5, 3, -2};
  for (int b = 1; b <= CPraEffects::kBandCount; ++b) fx.SetBandGain(b, gains[b - 1]);
  fx.SetAmplifyOn(true);
  fx.SetEchoOn(true);
  fx.SetPhaseShiftOn(true);
  fx.SetEqualizerOn(true);
  return fx;
}

// Every stage on, one 2048-value block per iteration; the input is refreshed from a long signal
// so that the filters keep seeing sound rather than their own decaying output. The rate
// counter "x_real_time" is how many times faster than real time the chain runs for a mono
// stream (a stereo stream of the same values is half that in seconds of sound).
void BM_ProcessAllStages(benchmark::State& state) {
  CPraEffects fx = AllOn();
  const std::vector<int16_t> source = Signal(kRateHz * 4);
  std::vector<int16_t> block(kBlockValues);
  size_t offset = 0;
  for (auto _ : state) {
    std::copy_n(source.begin() + offset, kBlockValues, block.begin());
    offset = (offset + kBlockValues) % (source.size() - kBlockValues);
    fx.Process(block.data(), block.size());
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlockValues);
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(kBlockValues) / kRateHz, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ProcessAllStages);

}  // namespace
}  // namespace mervo
