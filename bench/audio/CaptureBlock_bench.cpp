// The work of one captured 4096-byte buffer: split for the view, the whole effect chain, the
// write into the take, and the view's redraw (off screen). It must stay far below the
// buffer's 46 ms at 44100 Hz mono; the budget is 2 %, 0.93 ms.
#include "audio/engine/CPraRecord.h"
#include "audio/engine/WavTakeFile.h"
#include "core/Settings.h"
#include "effects/CPraEffects.h"
#include "platform/mixer/MixerFactory.h"
#include "platform/wave/virtual/VirtualWaveSystem.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "views/CWaveView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cmath>
#include <cstring>
#include <vector>

namespace mervo {
namespace {

constexpr size_t kBlockBytes = 4096;
constexpr PcmFormat kMono{1, 44100, 16};

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "capture-bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

std::vector<uint8_t> Voice() {
  std::vector<uint8_t> block(kBlockBytes);
  for (size_t i = 0; i < kBlockBytes / 2; ++i) {
    const auto v = static_cast<int16_t>(9000 * std::sin(i * 0.031) + 3000 * std::sin(i * 0.4));
    std::memcpy(&block[2 * i], &v, 2);
  }
  return block;
}

void AllEffectsOn(CPraEffects& fx) {
  fx.Configure(44100);
  fx.SetAmplifyOn(true);
  fx.SetEchoOn(true);
  fx.SetPhaseShiftOn(true);
  fx.SetEqualizerOn(true);
  for (int band = 1; band <= CPraEffects::kBandCount; ++band) fx.SetBandGain(band, band - 5);
}

// The steps of the capture path, one buffer per iteration, on the classes the engine uses.
void BM_CaptureBlockSteps(benchmark::State& state) {
  EnsureApplication();
  test::TempDir dir("capture bench");
  WavTakeFile file;
  file.Create(dir.File("take.wav"), kMono);
  CPraEffects fx;
  AllEffectsOn(fx);
  QWidget page;
  CWaveView view({"L", "R", 4}, &page);
  view.setGeometry(0, 0, 240, 80);
  view.MakePens();
  page.resize(240, 80);
  page.show();
  // Until the window is exposed a repaint draws nothing.
  QElapsedTimer exposing;
  exposing.start();
  while (exposing.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  const std::vector<uint8_t> voice = Voice();
  std::vector<uint8_t> block(kBlockBytes), left(kBlockBytes), right(kBlockBytes);
  uint64_t position = WavTakeFile::kDataStart;
  for (auto _ : state) {
    std::memcpy(block.data(), voice.data(), kBlockBytes);  // the device's fill
    const size_t perChannel = Deinterleave(block.data(), kBlockBytes, kMono, left.data(), right.data());
    fx.Process(reinterpret_cast<int16_t*>(block.data()), kBlockBytes / 2);
    position += file.WriteAt(position, block.data(), kBlockBytes);
    file.RefreshSizes(static_cast<uint32_t>(position - WavTakeFile::kDataStart));
    view.ShowBlock(left.data(), right.data(), perChannel, true, true);
    // A take of a few minutes, then back to the start, as a punch-in would.
    if (position > 46 + 64 * 88200) position = WavTakeFile::kDataStart;
  }
  state.counters["budget_ms"] = 0.02 * kBlockBytes / kMono.BytesPerSecond() * 1000;
}
BENCHMARK(BM_CaptureBlockSteps)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The whole engine on the unpaced virtual card: the time per captured buffer, including the
// notice's trip from the device thread through the event loop.
void BM_CPraRecordTakeOnVirtualCard(benchmark::State& state) {
  EnsureApplication();
  test::TempDir dir("capture bench");
  test::ScriptedPrompts prompts;
  VirtualWaveSystem waves({"tone", "", false});
  auto mixers = CreateMixerSystem(AudioBackend::kVirtual);
  QWidget page;
  page.resize(240, 80);
  page.show();
  // Counts the captured buffers, as the page's notice handling would see them.
  struct CountingOwner final : PraRecordOwner {
    void Progress(uint32_t, uint32_t) override {}
    void EnableButtons(const PraTransportButtons&) override {}
    void RecordNotify(WaveNotice notice) override { buffers += notice == WaveNotice::kCaptureData; }
    uint64_t buffers = 0;
  } owner;
  const uint64_t& buffers = owner.buffers;
  CPraRecord engine(waves, *mixers, prompts, &owner, std::string(kDefaultMp3EncoderLibrary));
  engine.Init(-1, kBlockBytes,
              CWaveView::Place(CPraRecord::kViewLabels, &page, QRect(0, 0, 240, 80)));
  AllEffectsOn(engine.Effects());
  engine.BeginRecord(kChannelModeMono, 44100, 16);
  engine.OpenRecordFile(dir.File("take.wav"));
  constexpr uint32_t kBuffersPerIteration = 64;
  for (auto _ : state) {
    const uint64_t until = buffers + kBuffersPerIteration;
    while (buffers < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (engine.WritePosition() > 46 + 64 * 88200) engine.SetWritePosition(0);
  }
  state.SetItemsProcessed(state.iterations() * kBuffersPerIteration);
  engine.StopCurrent();
  if (!prompts.Messages().empty()) state.SkipWithError(prompts.Messages().front().c_str());
}
BENCHMARK(BM_CPraRecordTakeOnVirtualCard)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace mervo
