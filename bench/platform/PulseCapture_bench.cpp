// The sound-server backend on a daemon of its own (a null sink as the speakers, a sine source
// as the microphone): how late capture hands each buffer over and what it loses, and how long
// the Microphone line's loopback takes from the microphone to what the speakers play.
#include "platform/mixer/pulse/PulseMixerSystem.h"
#include "platform/pulse/PulseServer.h"
#include "platform/wave/pulse/PulseWaveSystem.h"
#include "support/PulseDaemon.h"

#include <benchmark/benchmark.h>

#include <pulse/introspect.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace mervo {
namespace {

using Clock = std::chrono::steady_clock;

constexpr PcmFormat kFormat{2, 44100, 16};
constexpr size_t kBufferBytes = 4096;
constexpr size_t kBufferCount = 8;

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

void RunFor(double seconds) {
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
}

// Captures with every buffer queued again; keeps the samples and when each buffer came.
class CaptureSink final : public WaveNoticeSink {
 public:
  void OnWaveNotice(WaveNotice notice, WaveHeader* header) override {
    if (notice != WaveNotice::kCaptureData) return;
    const auto* data = reinterpret_cast<const int16_t*>(header->data);
    samples.insert(samples.end(), data, data + header->bytesRecorded / 2);
    arrivals.push_back({Clock::now(), samples.size() / kFormat.channels});
    if (!stopping) device->AddBuffer(header);
  }
  // When frame 0 was captured: the earliest any buffer's arrival allows.
  Clock::time_point Origin() const {
    Clock::time_point origin = Clock::time_point::max();
    for (const auto& [when, frames] : arrivals)
      origin = std::min(origin, when - std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(
                                               static_cast<double>(frames) / kFormat.sampleRate)));
    return origin;
  }

  WaveInDevice* device = nullptr;
  bool stopping = false;
  std::vector<int16_t> samples;
  std::vector<std::pair<Clock::time_point, size_t>> arrivals;
  std::vector<WaveHeader> headers{kBufferCount};
  std::vector<std::vector<uint8_t>> data{kBufferCount, std::vector<uint8_t>(kBufferBytes)};

  bool Start(WaveSystem& waves, std::unique_ptr<WaveInDevice>* opened) {
    if (waves.OpenCapture(-1, kFormat, this, opened) != kWaveOk) return false;
    device = opened->get();
    for (size_t i = 0; i < kBufferCount; ++i) {
      headers[i] = WaveHeader{data[i].data(), kBufferBytes, 0, i, 0};
      device->Prepare(&headers[i]);
      device->AddBuffer(&headers[i]);
    }
    return device->Start() == kWaveOk;
  }
  void Finish() {
    stopping = true;
    device->Reset();
    QCoreApplication::processEvents();
    device->Close();
  }
};

void SetControl(MixerDevice& mixer, uint32_t destinationType, uint32_t sourceType, uint32_t type,
                const std::vector<uint32_t>& values) {
  MixerLine dest;
  mixer.GetLineByComponentType(destinationType, &dest);
  for (uint32_t s = 0; s < dest.connections; ++s) {
    MixerLine line;
    mixer.GetSource(dest.destination, s, &line);
    if (line.componentType != sourceType) continue;
    MixerControl control;
    if (mixer.GetLineControlByType(line.lineId, type, &control) == kMixerOk)
      mixer.SetControlDetails(control.id, 1, values);
    return;
  }
}

// The daemon's sine source delivers in bursts of up to two seconds, which says nothing of a
// microphone. One that delivers in real time is a sine played into a second null sink, whose
// monitor is remapped into an ordinary source and made the default.
void AddRealTimeMicrophone(test::PulseDaemon& daemon) {
  daemon.Pactl("load-module module-null-sink sink_name=micsink");
  daemon.Pactl("load-module module-sine sink=micsink frequency=440");
  daemon.Pactl("load-module module-remap-source master=micsink.monitor source_name=realmic");
  daemon.Pactl("set-default-source realmic");
  daemon.Pactl("set-default-sink speakers");
}

void BM_PulseCaptureLateness(benchmark::State& state) {
  EnsureApplication();
  const double seconds = static_cast<double>(state.range(0));
  for (auto _ : state) {
    test::PulseDaemon daemon;
    if (!daemon.Running()) {
      state.SkipWithError(("no PulseAudio daemon: " + daemon.Why()).c_str());
      return;
    }
    AddRealTimeMicrophone(daemon);
    PulseWaveSystem waves(PulseServer::Shared());
    CaptureSink sink;
    std::unique_ptr<WaveInDevice> device;
    if (!sink.Start(waves, &device)) {
      state.SkipWithError("cannot start capture on the server");
      return;
    }
    const auto start = Clock::now();
    RunFor(seconds);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    sink.Finish();
    // A server's source may take a while to deliver its first sound; lateness is counted from
    // that first buffer, whose own delay is reported apart.
    const auto& [firstWhen, firstFrames] = sink.arrivals.front();
    state.counters["first_buffer_ms"] =
        std::chrono::duration<double, std::milli>(firstWhen - start).count();
    std::vector<double> lateMs;
    for (const auto& [when, frames] : sink.arrivals)
      lateMs.push_back(std::chrono::duration<double, std::milli>(when - firstWhen).count() -
                       1000.0 * (frames - firstFrames) / kFormat.sampleRate);
    lateMs.pop_back();  // the buffer the reset cut short was never due
    std::sort(lateMs.begin(), lateMs.end());
    state.counters["buffers"] = static_cast<double>(lateMs.size());
    state.counters["median_late_ms"] = lateMs[lateMs.size() / 2];
    state.counters["p99_late_ms"] = lateMs[lateMs.size() * 99 / 100];
    state.counters["max_late_ms"] = lateMs.back();
    state.counters["lost_frames"] = static_cast<double>(device->LostFrames());
    // Frames the clock says were due after the first buffer but never came.
    state.counters["missing_frames"] =
        (elapsed - std::chrono::duration<double>(firstWhen - start).count()) * kFormat.sampleRate -
        static_cast<double>(sink.samples.size() / 2 - firstFrames);
  }
}
BENCHMARK(BM_PulseCaptureLateness)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

// The loopback's delay from the microphone's source to the speakers (what their monitor
// records), as the server measures it while it runs: the loopback's source output (the source's
// latency and what waits to be read) plus its sink input (what waits to be played and the sink's
// latency), sampled every 100 ms for `state.range(0)` seconds.
void BM_PulseLoopbackDelay(benchmark::State& state) {
  EnsureApplication();
  for (auto _ : state) {
    test::PulseDaemon daemon;
    if (!daemon.Running()) {
      state.SkipWithError(("no PulseAudio daemon: " + daemon.Why()).c_str());
      return;
    }
    AddRealTimeMicrophone(daemon);
    auto server = PulseServer::Shared();
    PulseMixerSystem mixers(server);
    std::unique_ptr<MixerDevice> mixer;
    mixers.Open(0, nullptr, &mixer);
    SetControl(*mixer, kMixerDstSpeakers, kMixerSrcMicrophone, kMixerControlMute, {0});
    RunFor(1.0);  // the loopback settles its latency
    struct Sample {
      double playbackUs = -1;
      double captureUs = -1;
    };
    std::vector<double> delaysMs;
    std::vector<double> playbackMs;
    const int rounds = static_cast<int>(state.range(0) * 10);
    for (int round = 0; round < rounds; ++round) {
      Sample sample;
      {
        PulseServer::Lock lock(*server);
        server->Await(pa_context_get_sink_input_info_list(
            server->Context(),
            [](pa_context*, const pa_sink_input_info* info, int eol, void* s) {
              if (eol || !info || !info->driver) return;
              if (std::string_view(info->driver).find("loopback") == std::string_view::npos) return;
              static_cast<Sample*>(s)->playbackUs =
                  static_cast<double>(info->buffer_usec + info->sink_usec);
            },
            &sample));
        server->Await(pa_context_get_source_output_info_list(
            server->Context(),
            [](pa_context*, const pa_source_output_info* info, int eol, void* s) {
              if (eol || !info || !info->driver) return;
              if (std::string_view(info->driver).find("loopback") == std::string_view::npos) return;
              static_cast<Sample*>(s)->captureUs =
                  static_cast<double>(info->buffer_usec + info->source_usec);
            },
            &sample));
      }
      if (sample.playbackUs >= 0 && sample.captureUs >= 0) {
        delaysMs.push_back((sample.playbackUs + sample.captureUs) / 1000.0);
        playbackMs.push_back(sample.playbackUs / 1000.0);
      }
      RunFor(0.1);
    }
    if (delaysMs.empty()) {
      state.SkipWithError("no loopback on the server");
      return;
    }
    std::sort(delaysMs.begin(), delaysMs.end());
    state.counters["samples"] = static_cast<double>(delaysMs.size());
    state.counters["min_delay_ms"] = delaysMs.front();
    state.counters["median_delay_ms"] = delaysMs[delaysMs.size() / 2];
    state.counters["max_delay_ms"] = delaysMs.back();
    // The part after the microphone's own source: what the loopback and the speakers add.
    std::sort(playbackMs.begin(), playbackMs.end());
    state.counters["median_playback_ms"] = playbackMs[playbackMs.size() / 2];
    state.counters["asked_ms"] = PulseServer::kLoopbackLatencyMs;
  }
}
BENCHMARK(BM_PulseLoopbackDelay)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace mervo
