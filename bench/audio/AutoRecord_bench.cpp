// The simple engine's take on the unpaced virtual card: the time per captured 4096-byte stereo
// buffer with its WAV files written and its MP3 outputs encoded live, including the notice's
// trip through the event loop. Goal: under a tenth of the buffer's duration (23.2 ms).
#include "audio/engine/CAutoRecord.h"
#include "core/Settings.h"
#include "platform/mixer/MixerFactory.h"
#include "platform/wave/virtual/VirtualWaveSystem.h"
#include "support/EngineTestSupport.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "views/CWaveView.h"

#include <benchmark/benchmark.h>

namespace mervo {
namespace {

constexpr size_t kBlockBytes = 4096;
constexpr PcmFormat kStereo{2, 44100, 16};

// state.range(0): the channel mode, stereo (one WAV and one MP3) or split (two of each).
void BM_CAutoRecordTakeOnVirtualCard(benchmark::State& state) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  test::EnsureWidgetsApplication();
  const int mode = static_cast<int>(state.range(0));
  test::TempDir dir("auto record bench");
  test::ScriptedPrompts prompts;
  VirtualWaveSystem waves({"tone", "", false});
  auto mixers = CreateMixerSystem(AudioBackend::kVirtual);
  QWidget page;
  page.resize(240, 80);
  page.show();
  uint64_t buffers = 0;
  RecordNoticeFunction owner(
      [&](WaveNotice notice) { buffers += notice == WaveNotice::kCaptureData; });
  CAutoRecord engine(waves, *mixers, prompts, &owner, std::string(kDefaultMp3EncoderLibrary));
  engine.Init(-1, kBlockBytes,
              CWaveView::Place(CAutoRecord::kViewLabels, &page, QRect(0, 0, 240, 80)));
  engine.BeginRecord(mode, 44100, 16);
  for (const char* extension : {".mp3", ".wav"}) {
    if (mode == kChannelModeSplit) {
      engine.OpenOutput(0, dir.File(std::string("record_Left") + extension));
      engine.OpenOutput(1, dir.File(std::string("record_right") + extension));
    } else {
      engine.OpenOutput(0, dir.File(std::string("record") + extension));
    }
  }
  constexpr uint32_t kBuffersPerIteration = 64;
  for (auto _ : state) {
    const uint64_t until = buffers + kBuffersPerIteration;
    test::PumpUntil([&] { return buffers >= until; });
  }
  state.SetItemsProcessed(state.iterations() * kBuffersPerIteration);
  state.counters["buffer_ms"] = 1000.0 * kBlockBytes / kStereo.BytesPerSecond();
  engine.StopCurrent();
  if (!prompts.Messages().empty()) state.SkipWithError(prompts.Messages().front().c_str());
}
BENCHMARK(BM_CAutoRecordTakeOnVirtualCard)
    ->Arg(kChannelModeStereo)
    ->Arg(kChannelModeSplit)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace mervo
