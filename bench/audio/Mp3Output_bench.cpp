// Live encoding as the simple engine does it: one 4096-byte capture buffer fed to an open output.
#include "audio/mp3/Mp3EncoderLibrary.h"
#include "audio/mp3/Mp3Output.h"
#include "core/Settings.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace mervo {
namespace {

constexpr size_t kCaptureBufferBytes = 4096;
constexpr size_t kBufferSetBytes = 8 * kCaptureBufferBytes;

void BM_LiveEncodeOneCaptureBuffer(benchmark::State& state) {
  const PcmFormat format{static_cast<uint16_t>(state.range(0)), 44100, 16};
  test::TempDir dir("mp3 bench");
  test::ScriptedPrompts prompts;
  Mp3EncoderLibrary library(std::string{kDefaultMp3EncoderLibrary});
  if (!library.LoadEncoder(prompts)) {
    state.SkipWithError("the encoder library does not load");
    return;
  }
  Mp3Output output(library, prompts);
  if (!output.OpenEncoder(dir.File("live.mp3"), format, kBufferSetBytes)) {
    state.SkipWithError("the output does not open");
    return;
  }
  // A second of music-like sound (two tones and a little noise), cycled buffer by buffer.
  std::vector<int16_t> second(44100 * format.channels);
  uint32_t noise = 1;
  for (size_t i = 0; i < second.size(); ++i) {
    noise = noise * 1664525 + 1013904223;
    const double t = static_cast<double>(i / format.channels) / 44100;
    second[i] = static_cast<int16_t>(9000 * std::sin(2 * std::numbers::pi * 220 * t) +
                                     5000 * std::sin(2 * std::numbers::pi * 2500 * t) +
                                     static_cast<int16_t>(noise >> 16) / 16);
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(second.data());
  const size_t buffers = second.size() * 2 / kCaptureBufferBytes;
  size_t next = 0;
  for (auto _ : state) {
    if (!output.FeedPcm(bytes + next * kCaptureBufferBytes, kCaptureBufferBytes)) {
      state.SkipWithError("encoding failed");
      break;
    }
    next = (next + 1) % buffers;
  }
  // The time per iteration against this: the goal is under a tenth of it.
  state.counters["buffer_us"] =
      1e6 * static_cast<double>(kCaptureBufferBytes) / format.BytesPerSecond();
  output.CloseEncoder();
}
BENCHMARK(BM_LiveEncodeOneCaptureBuffer)->Arg(1)->Arg(2)->ArgName("channels")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mervo
