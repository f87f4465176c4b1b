// How late the virtual card's paced capture hands each buffer to its owner's thread, measured
// against the moment the buffer's last frame was due.
#include "platform/wave/virtual/VirtualWaveSystem.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <vector>

namespace mervo {
namespace {

// Opens the virtual capture device with a tone, queues eight 4096-byte buffers, and lets
// LatenessSink queue each buffer again as it comes back while a Qt event loop runs for the
// argument's seconds. The sink keeps a running byte total, so each buffer's due time is start_
// plus total bytes over bytes per second. Once the run ends, the results are the median,
// 99th-percentile and maximum lateness.
constexpr PcmFormat kFormat{2, 44100, 16};
constexpr size_t kBufferBytes = 4096;
constexpr size_t kBufferCount = 8;

class LatenessSink final : public WaveNoticeSink {
 public:
  using Clock = std::chrono::steady_clock;

  // With 2×44100×16-bit samples (176400 bytes a second), the first full buffer is due 4096/176400
  // ≈ 23.2 ms after start_. A negative value means the buffer came early.
  void OnWaveNotice(WaveNotice notice, WaveHeader* header) override {
    if (notice != WaveNotice::kCaptureData) return;
    const auto now = Clock::now();
    bytes_ += header->bytesRecorded;
    const auto due = start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                  static_cast<double>(bytes_) / kFormat.BytesPerSecond()));
    latenessMs_.push_back(std::chrono::duration<double, std::milli>(now - due).count());
    // Queuing the buffer again keeps the device supplied. Once stopping_ is set, buffers handed
    // back by Reset stay out of the queue.
    if (!stopping_) device_->AddBuffer(header);
  }

  WaveInDevice* device_ = nullptr;
  Clock::time_point start_;
  uint64_t bytes_ = 0;
  bool stopping_ = false;
  std::vector<double> latenessMs_;
};

void BM_PacedCaptureLateness(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  const double seconds = static_cast<double>(state.range(0));
  for (auto _ : state) {
    VirtualWaveSystem waves({"tone", "", true});
    LatenessSink sink;
    std::unique_ptr<WaveInDevice> device;
    if (waves.OpenCapture(-1, kFormat, &sink, &device) != kWaveOk) {
      state.SkipWithError("cannot open the virtual capture device");
      return;
    }
    sink.device_ = device.get();
    std::vector<std::vector<uint8_t>> data(kBufferCount, std::vector<uint8_t>(kBufferBytes));
    std::vector<WaveHeader> headers(kBufferCount);
    for (size_t i = 0; i < kBufferCount; ++i) {
      headers[i] = WaveHeader{data[i].data(), kBufferBytes, 0, i, 0};
      device->Prepare(&headers[i]);
      device->AddBuffer(&headers[i]);
    }
    // start_ is taken before Start, so the device's startup delay counts toward the first buffer's
    // lateness.
    sink.start_ = LatenessSink::Clock::now();
    device->Start();
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    sink.stopping_ = true;
    device->Reset();
    // Handles pending events once, so any notices still queued reach the sink before Close.
    QCoreApplication::processEvents();
    state.counters["lost_frames"] = static_cast<double>(device->LostFrames());
    device->Close();

    std::vector<double> sorted = sink.latenessMs_;
    sorted.pop_back();  // the buffer the reset cut short was never due
    std::sort(sorted.begin(), sorted.end());
    state.counters["buffers"] = static_cast<double>(sorted.size());
    state.counters["median_late_ms"] = sorted[sorted.size() / 2];
    // At 60 s that is about 2583 buffers after the pop, so index 2583*99/100 = 2557.
    state.counters["p99_late_ms"] = sorted[sorted.size() * 99 / 100];
    state.counters["max_late_ms"] = sorted.back();
  }
}
BENCHMARK(BM_PacedCaptureLateness)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace mervo
