// The sound-server backend's wave devices on a daemon of the test's own.
#include "NoticeRecorder.h"
#include "platform/AudioBackend.h"
#include "platform/mixer/pulse/PulseMixerSystem.h"
#include "platform/pulse/PulseServer.h"
#include "platform/wave/pulse/PulseWaveSystem.h"
#include "support/PulseDaemon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace mervo {
namespace {

using test::BufferSet;
using test::NoticeRecorder;
using test::PumpUntil;

constexpr PcmFormat kStereo16{2, 44100, 16};
// 44100 frames/s × 4 bytes per frame × 0.05 s = 8820 bytes.
constexpr size_t kBufferBytes = 8820;  // 50 ms

// Keeps a capture device busy, queueing each buffer again, and keeps what it captured.
struct Recorder {
  NoticeRecorder sink;
  std::unique_ptr<WaveInDevice> device;
  BufferSet buffers{4, kBufferBytes};
  // Holds the interleaved left/right samples of every delivered buffer, in delivery order.
  std::vector<int16_t> samples;
  // Cleared by Finish before the reset, so buffers handed back from then on stay with the
  // recorder.
  bool requeue = true;
  // Holds the first failed requeue. Once it is not kWaveOk, no further requeue is tried, so a dead
  // server is reported once.
  WaveResult requeueResult = kWaveOk;

  WaveResult Open(WaveSystem& waves) {
    const WaveResult opened = waves.OpenCapture(-1, kStereo16, &sink, &device);
    if (opened != kWaveOk) return opened;
    // The callback is installed before any buffer is queued or the device is started, so no data
    // notice can be missed.
    sink.OnNotice([this](WaveNotice notice, WaveHeader* header) {
      if (notice != WaveNotice::kCaptureData) return;
      const auto* data = reinterpret_cast<const int16_t*>(header->data);
      // bytesRecorded / 2 is the count of 16-bit samples in the buffer.
      samples.insert(samples.end(), data, data + header->bytesRecorded / 2);
      if (requeue && requeueResult == kWaveOk) requeueResult = device->AddBuffer(header);
    });
    // All four buffers are queued before Start, so capture has somewhere to write from the outset.
    for (auto& header : buffers.headers) {
      device->Prepare(&header);
      device->AddBuffer(&header);
    }
    return device->Start();
  }
  // Two samples per frame, so for example 88200 samples make one second.
  double Seconds() const { return samples.size() / 2.0 / kStereo16.sampleRate; }
  double Tone(double hz, double skipSeconds = 0) const {
    // skip is in frames and is capped at the frames held, so a long skip measures zero frames
    // instead of reading past the end.
    const size_t skip = std::min(samples.size() / 2, static_cast<size_t>(skipSeconds * 44100));
    // The pointer moves on 2 × skip samples, since each frame holds two.
    return test::ToneAmplitude(samples.data() + 2 * skip, samples.size() / 2 - skip, 2, 44100, hz);
  }
  void Finish() {
    requeue = false;
    ASSERT_EQ(device->Reset(), kWaveOk);
    ASSERT_EQ(device->Close(), kWaveOk);
    ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kCaptureClose) == 1; }));
  }
};

// Selects the recording line whose name holds `part` through the server's mixer.
void SelectLine(MixerSystem& mixers, const std::string& part) {
  // Opened with no change sink, since only the selection is needed.
  std::unique_ptr<MixerDevice> mixer;
  ASSERT_EQ(mixers.Open(0, nullptr, &mixer), kMixerOk);
  MixerLine recording;
  ASSERT_EQ(mixer->GetLineByComponentType(kMixerDstWaveIn, &recording), kMixerOk);
  MixerControl selector;
  ASSERT_EQ(mixer->GetLineControlByType(recording.lineId, kMixerControlMux, &selector), kMixerOk);
  for (uint32_t s = 0; s < recording.connections; ++s) {
    MixerLine line;
    ASSERT_EQ(mixer->GetSource(recording.destination, s, &line), kMixerOk);
    if (line.name.find(part) == std::string::npos) continue;
    std::vector<uint32_t> items(selector.multipleItems, 0);
    // The items run opposite to the source order: with two sources, source 0 sets item 1 and
    // source 1 sets item 0.
    items[items.size() - 1 - s] = 1;
    ASSERT_EQ(mixer->SetControlDetails(selector.id, 1, items), kMixerOk);
    return;
  }
  FAIL() << "no recording line named " << part;
}

class PulseWaveTest : public ::testing::Test {
 protected:
  void SetUp() override { test::EnsureApplication(); }
  test::PulseDaemon daemon_;
};

TEST_F(PulseWaveTest, TheServerIsChosenWhenItAnswersAndListsItsDevices) {
  MERVO_REQUIRE_PULSE(daemon_);
  ::unsetenv("MERVO_AUDIO");
  EXPECT_EQ(ChooseAudioBackendFromEnvironment().kind, AudioBackend::kPulse);
  PulseWaveSystem waves(PulseServer::Shared());
  EXPECT_EQ(waves.CaptureDeviceCount(), 1);
  std::string name;
  // -1 names the default capture device.
  ASSERT_TRUE(waves.CaptureDeviceName(-1, &name));
  EXPECT_NE(name.find("pulseaudio"), std::string::npos) << name;
  ASSERT_EQ(waves.OutputDeviceCount(), 1);
  ASSERT_TRUE(waves.OutputDeviceName(0, &name));
  EXPECT_EQ(name, "Speakers");
  std::unique_ptr<WaveOutDevice> out;
  // Index 1 is past the single output.
  EXPECT_EQ(waves.OpenOutput(1, kStereo16, nullptr, &out), kWaveBadDeviceId);
  EXPECT_EQ(waves.OpenOutput(-1, PcmFormat{2, 44100, 24}, nullptr, &out), kWaveBadFormat);
}

TEST_F(PulseWaveTest, WithoutAServerNothingOpensAndTheChoiceFallsBack) {
  MERVO_REQUIRE_PULSE(daemon_);
  daemon_.Kill();
  ::setenv("MERVO_AUDIO", "", 1);
  EXPECT_FALSE(PulseServer::Answers());
  EXPECT_NE(ChooseAudioBackendFromEnvironment().kind, AudioBackend::kPulse);
  PulseWaveSystem waves(PulseServer::Shared());
  std::unique_ptr<WaveInDevice> device;
  EXPECT_EQ(waves.CaptureDeviceCount(), 0);
  // With no server, the open fails as no driver rather than as a bad device id.
  EXPECT_EQ(waves.OpenCapture(-1, kStereo16, nullptr, &device), kWaveNoDriver);
}

TEST_F(PulseWaveTest, TheMicrophoneLineRecordsTheMicrophonesTone) {
  MERVO_REQUIRE_PULSE(daemon_);
  PulseWaveSystem waves(PulseServer::Shared());
  Recorder recorder;
  ASSERT_EQ(recorder.Open(waves), kWaveOk);
  // Pumps until at least one second of frames has come in.
  ASSERT_TRUE(PumpUntil([&] { return recorder.Seconds() >= 1.0; }));
  recorder.Finish();
  EXPECT_EQ(recorder.requeueResult, kWaveOk);
  EXPECT_EQ(recorder.sink.All().front().notice, WaveNotice::kCaptureOpen);
  EXPECT_EQ(recorder.sink.All().back().notice, WaveNotice::kCaptureClose);
  // No buffer reached the sink with its in-queue flag still set.
  EXPECT_FALSE(recorder.sink.SawBufferStillQueued());
  EXPECT_GT(recorder.Tone(440), 0.3) << "the sine source sings at half of full scale";
  EXPECT_LT(recorder.Tone(1000), 0.02);
  EXPECT_EQ(recorder.device->LostFrames(), 0u);
}

TEST_F(PulseWaveTest, TheStereoMixLineRecordsWhatIsPlayed) {
  MERVO_REQUIRE_PULSE(daemon_);
  auto server = PulseServer::Shared();
  PulseWaveSystem waves(server);
  PulseMixerSystem mixers(server);
  // The selection goes through a mixer on the same server connection, so the capture opened next
  // records the speakers monitor.
  SelectLine(mixers, "Stereo Mix");
  Recorder recorder;
  ASSERT_EQ(recorder.Open(waves), kWaveOk);

  // A second and a half of 1 kHz at a quarter of full scale, in 30 buffers.
  NoticeRecorder played;
  std::unique_ptr<WaveOutDevice> out;
  ASSERT_EQ(waves.OpenOutput(-1, kStereo16, &played, &out), kWaveOk);
  // 30 buffers of 50 ms each make 1.5 s.
  BufferSet buffers(30, kBufferBytes);
  size_t frame = 0;
  for (auto& header : buffers.headers) {
    auto* samples = reinterpret_cast<int16_t*>(header.data);
    // frame keeps counting across buffers, so the sine keeps its phase from one buffer to the
    // next. 8192 is a quarter of the 16-bit full scale, and both channels get the same sample.
    for (size_t i = 0; i < kBufferBytes / 4; ++i, ++frame)
      samples[2 * i] = samples[2 * i + 1] =
          static_cast<int16_t>(8192 * std::sin(2 * M_PI * 1000 * frame / 44100.0));
    ASSERT_EQ(out->Prepare(&header), kWaveOk);
    ASSERT_EQ(out->Write(&header), kWaveOk);
  }
  ASSERT_TRUE(PumpUntil([&] { return played.Count(WaveNotice::kOutputDone) == 30; }));
  ASSERT_EQ(out->Close(), kWaveOk);
  ASSERT_TRUE(PumpUntil([&] { return played.Count(WaveNotice::kOutputClose) == 1; }));
  // The done notices follow the open notice at index 0, in the order the buffers were written.
  for (size_t i = 0; i < 30; ++i) EXPECT_EQ(played.All()[1 + i].header, &buffers.headers[i]);
  recorder.Finish();

  // Averaged over the whole capture, which also holds the silence around the tone and, on a
  // loaded machine, gaps the sound server leaves: well above an absent line's 0.02, below 0.25.
  EXPECT_GT(recorder.Tone(1000), 0.08) << "captured " << recorder.Seconds() << " s";
  EXPECT_LT(recorder.Tone(440), 0.02) << "the microphone is not played through the speakers";
}

TEST_F(PulseWaveTest, KillingTheServerHandsBackTheBufferAndRefusesTheNext) {
  MERVO_REQUIRE_PULSE(daemon_);
  PulseWaveSystem waves(PulseServer::Shared());
  Recorder recorder;
  ASSERT_EQ(recorder.Open(waves), kWaveOk);
  // Lets recording run for 0.3 s before the daemon is killed.
  ASSERT_TRUE(PumpUntil([&] { return recorder.Seconds() >= 0.3; }));
  daemon_.Kill();
  // The first requeue after the server's death fails, and that failure ends the wait.
  ASSERT_TRUE(PumpUntil([&] { return recorder.requeueResult != kWaveOk; }));
  EXPECT_EQ(recorder.requeueResult, kWaveNoDriver);
  recorder.Finish();
  // The reset brought back whatever was still queued: every buffer is its owner's again.
  for (const WaveHeader& header : recorder.buffers.headers)
    EXPECT_EQ(header.flags & WaveHeader::kInQueue, 0u);
  EXPECT_EQ(recorder.sink.All().back().notice, WaveNotice::kCaptureClose);
}

}  // namespace
}  // namespace mervo
