// The shared capture core, playback queue, take file and buffer rules, through a small engine
// that records into memory and plays from memory.
#include "audio/engine/WaveEngineCore.h"
#include "audio/engine/WavTakeFile.h"
#include "platform/FailingPort.h"
#include "platform/mixer/MixerFactory.h"
#include "platform/wave/WaveStream.h"
#include "platform/wave/virtual/VirtualWaveSystem.h"
#include "support/EngineTestSupport.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace mervo {
namespace {

using test::PumpUntil;

// Modes 1 and 2 give stereo and mode 0 mono; a 32-bit request becomes 16 bits. The buffer count
// depends on the resulting format: 7 for mono 44100/16, 8 for stereo, 2 for mono 8000/8.
TEST(WaveBufferSetTest, FormatAndBufferCountRules) {
  struct Case {
    int mode;
    uint32_t rate;
    uint16_t bits;
    PcmFormat format;
    size_t count;
  };
  for (const Case& c : {Case{0, 44100, 16, {1, 44100, 16}, 7}, Case{1, 44100, 16, {2, 44100, 16}, 8},
                        Case{2, 44100, 16, {2, 44100, 16}, 8}, Case{0, 8000, 8, {1, 8000, 8}, 2},
                        Case{1, 44100, 32, {2, 44100, 16}, 8}}) {
    const PcmFormat f = MakeEngineFormat(c.mode, c.rate, c.bits);
    EXPECT_EQ(f, c.format) << c.mode << " " << c.bits;
    EXPECT_EQ(BufferCountFor(f), c.count);
    WaveBufferSet set;
    // Each header's data pointer must be its own buffer and its user field its index, and the
    // buffer must start zeroed up to its last byte.
    ASSERT_TRUE(set.Build(f, 4096));
    EXPECT_EQ(set.Count(), c.count);
    for (size_t i = 0; i < set.Count(); ++i) {
      EXPECT_EQ(set.Header(i).data, set.Data(i));
      EXPECT_EQ(set.Header(i).user, i);
      EXPECT_EQ(set.Data(i)[4095], 0);
    }
  }
}

TEST(WaveBufferSetTest, DeinterleaveSplitsStereoAndCopiesMono) {
  const uint8_t stereo[] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t left[8] = {};
  uint8_t right[8] = {};
  // 16-bit stereo frames are 4 bytes: two for the left channel, then two for the right, so 8 bytes
  // give 4 per side.
  EXPECT_EQ(Deinterleave(stereo, 8, {2, 44100, 16}, left, right), 4u);
  EXPECT_EQ(std::memcmp(left, "\1\2\5\6", 4), 0);
  EXPECT_EQ(std::memcmp(right, "\3\4\7\10", 4), 0);
  // 8-bit stereo alternates single bytes between the sides.
  EXPECT_EQ(Deinterleave(stereo, 8, {2, 8000, 8}, left, right), 4u);
  EXPECT_EQ(std::memcmp(left, "\1\3\5\7", 4), 0);
  // Mono is copied whole into both outputs, and the full 8 bytes are returned.
  EXPECT_EQ(Deinterleave(stereo, 8, {1, 44100, 16}, left, right), 8u);
  EXPECT_EQ(std::memcmp(left, stereo, 8), 0);
  EXPECT_EQ(std::memcmp(right, stereo, 8), 0);
}

TEST(WavTakeFileTest, HeaderPunchInAndSizes) {
  test::TempDir dir("take file");
  const std::string path = dir.File("take.wav");
  WavTakeFile file;
  // The created header puts sample data at byte 46: 12 for RIFF, 8 + 18 for the fmt chunk and 8
  // for the data chunk header.
  ASSERT_TRUE(file.Create(path, {2, 44100, 16}));
  ASSERT_EQ(file.WriteAt(46, "abcdefgh", 8), 8u);
  ASSERT_EQ(file.WriteAt(46, "XY", 2), 2u);  // overwrites, does not insert
  ASSERT_TRUE(file.WriteSizes(8, false));
  const std::string bytes = test::ReadFile(path);
  ASSERT_EQ(bytes.size(), 54u);
  EXPECT_EQ(bytes.substr(46), "XYcdefgh");
  const std::vector<uint8_t> head(bytes.begin(), bytes.end());
  std::string error;
  const auto info = ParseWavHeader(head, head.size(), &error);
  ASSERT_TRUE(info) << error;
  EXPECT_EQ(info->dataOffset, 46u);
  EXPECT_EQ(info->statedDataSize, 8u);
  // The RIFF size is the file size minus its first 8 bytes: 54 − 8 = 46.
  EXPECT_EQ(head[4], 54 - 8);
  // The fmt chunk size at offset 16 is 18.
  EXPECT_EQ(head[16], 18);
  PcmFormat format;
  uint64_t start = 0;
  EXPECT_EQ(file.ReadHeader(&format, &start), WavTakeFile::HeaderResult::kOk);
  EXPECT_EQ(start, 46u);
  EXPECT_EQ(format, (PcmFormat{2, 44100, 16}));
  char back[8];
  EXPECT_EQ(file.ReadAt(46, back, 8), 8u);
  EXPECT_EQ(std::string(back, 8), "XYcdefgh");
}

TEST(WavTakeFileTest, BrokenHeadersAreTold) {
  test::TempDir dir("take file");
  const std::string fmt = std::string("fmt \x10\0\0\0", 8) + std::string("\1\0\1\0\x44\xac\0\0\x88\x58\1\0\2\0\x10\0", 16);
  struct Case {
    std::string bytes;
    WavTakeFile::HeaderResult result;
  };
  const std::string riff = std::string("RIFF\0\0\0\0WAVE", 12);
  // An empty file and a non-WAVE RIFF both give kNoRiff; a header lacking fmt gives kNoFmt and one
  // lacking data gives kNoData; a truncated fmt gives kBadFmt; a complete header with empty data
  // is kOk.
  for (const Case& c : {Case{"", WavTakeFile::HeaderResult::kNoRiff},
                        Case{std::string("RIFF\0\0\0\0AVI ", 12), WavTakeFile::HeaderResult::kNoRiff},
                        Case{riff, WavTakeFile::HeaderResult::kNoFmt},
                        Case{riff + fmt, WavTakeFile::HeaderResult::kNoData},
                        Case{riff + std::string("fmt \4\0\0\0\1\0\1\0", 12), WavTakeFile::HeaderResult::kBadFmt},
                        Case{riff + fmt + std::string("data\0\0\0\0", 8), WavTakeFile::HeaderResult::kOk}}) {
    test::WriteFile(dir.File("x.wav"), c.bytes);
    WavTakeFile file;
    // Opening succeeds even for an empty file; every problem is reported by ReadHeader.
    ASSERT_TRUE(file.OpenForReading(dir.File("x.wav")));
    PcmFormat format;
    uint64_t start = 0;
    EXPECT_EQ(file.ReadHeader(&format, &start), c.result) << c.bytes.size();
  }
}

// An engine that keeps what it captures in memory and plays a string.
class MemoryEngine final : private WaveEngineHooks {
 public:
  // Passes itself as hooks, so the core reaches TakeCapturedBlock, ReadPlayback and the close
  // notices through this object.
  MemoryEngine(WaveSystem& waves, MixerSystem& mixers, Prompts& prompts)
      : core_(waves, mixers, prompts, *this, nullptr) {}

  bool Init() {
    // The device must be accepted before it is set; Attach follows with 4096.
    if (!core_.AcceptsDevice(-1)) return false;
    core_.SetDevice(-1);
    core_.Attach(4096, nullptr);
    return true;
  }
  const WaveEngineCore& Core() const { return core_; }

  // The order is required: format, buffers, device open, recording flag, then every buffer queued
  // before capture starts. That is why 7 buffers are outstanding at once for mono.
  bool Record(const PcmFormat& format) {
    core_.SetFormat(format, kChannelModeMono);
    if (!core_.BuildBuffers() || !core_.OpenCaptureDevice()) return false;
    core_.SetRecording(true);
    core_.QueueAllCaptureBuffers();
    if (!core_.StartCapture("waveInStart() failed")) return false;
    running_ = true;
    return true;
  }
  bool Play(const PcmFormat& format, std::string sound) {
    core_.SetFormat(format, kChannelModeMono);
    sound_ = std::move(sound);
    read_ = 0;
    if (!core_.BuildBuffers() || !core_.OpenOutputDevice()) return false;
    core_.SetPlaying(true);
    running_ = true;
    WaveBufferSet& buffers = core_.Buffers();
    // Stops at the first empty read, so no zero-length buffer is ever queued and short sounds fill
    // fewer buffers.
    for (size_t i = 0; i < buffers.Count(); ++i) {
      const size_t n = ReadPlayback(buffers.Data(i), buffers.BufferBytes());
      if (n == 0) break;
      core_.QueueOutputBuffer(i, n);
    }
    return true;
  }
  // Output is reset before its close timer is armed; capture only arms the timer, so queued
  // buffers can drain first.
  void StopCurrent() override {
    running_ = false;
    if (core_.HasOutputDevice()) {
      core_.ResetOutput();
      core_.ArmOutputCloseTimer();
    } else if (core_.HasCaptureDevice()) {
      core_.ArmCaptureCloseTimer();
    }
  }
  void CloseInput() override {
    if (core_.HasCaptureDevice()) core_.ShutCaptureDevice("waveInClose() failed", nullptr);
    core_.SetRecording(false);
  }
  void CloseOutput() override {
    if (core_.HasOutputDevice()) core_.ShutOutputDevice(core_.IsPlaying());
  }

  // Holds every captured block in arrival order.
  std::string captured;
  // When true, TakeCapturedBlock reports failure, simulating a short write.
  bool failWrites = false;
  // Counts both capture and output close notices.
  int closes = 0;

 private:
  bool CaptureRunning() const override { return running_; }
  bool TakeCapturedBlock(uint8_t* block, size_t bytes, size_t) override {
    if (failWrites) return false;
    captured.append(reinterpret_cast<char*>(block), bytes);
    return true;
  }
  bool PlaybackRunning() const override { return running_ && core_.IsPlaying(); }
  size_t ReadPlayback(uint8_t* into, size_t bytes) override {
    // Clamps to what remains, so reads return 0 once the sound is used up.
    const size_t n = std::min(bytes, sound_.size() - read_);
    std::memcpy(into, sound_.data() + read_, n);
    read_ += n;
    return n;
  }
  void CaptureClosed() override { ++closes; }
  void OutputClosed() override { ++closes; }

  WaveEngineCore core_;
  bool running_ = false;
  std::string sound_;
  size_t read_ = 0;
};

class EngineCoreTest : public ::testing::Test {
 protected:
  void SetUp() override { test::EnsureWidgetsApplication(); }
  test::TempDir dir_{"engine core"};
  test::ScriptedPrompts prompts_;
  // A virtual mixer, so tests run without a sound card.
  std::unique_ptr<MixerSystem> mixers_ = CreateMixerSystem(AudioBackend::kVirtual);
};

TEST_F(EngineCoreTest, CapturesInOrderAndClosesWhenTheLastBufferIsBack) {
  // A 3000-byte ramp that the virtual input loops; comparing against the looped ramp shows blocks
  // arrive in order with no gaps or repeats.
  const std::string loop = test::RampBytes(3000);
  test::WriteWav(dir_.File("in.wav"), {1, 44100, 16}, loop);
  VirtualWaveSystem waves({dir_.File("in.wav"), "", false});
  MemoryEngine engine(waves, *mixers_, prompts_);
  ASSERT_TRUE(engine.Init());
  EXPECT_EQ(engine.Core().DeviceName(), VirtualWaveSystem::kDeviceName);
  // The virtual card's recording sources are Microphone, Line In and Stereo Mix, in that order.
  EXPECT_EQ(engine.Core().MicrophoneLine() >> 16, 1u);
  // The source index sits in the upper 16 bits of the line value.
  EXPECT_EQ(engine.Core().LineInLine() >> 16, 2u);
  ASSERT_TRUE(engine.Record({1, 44100, 16}));
  // Matches BufferCountFor mono 44100 Hz, 16 bits.
  EXPECT_EQ(engine.Core().OutstandingBuffers(), 7);
  ASSERT_TRUE(PumpUntil([&] { return engine.captured.size() >= 40000; }));
  engine.StopCurrent();
  // Draining closes the device well before the 1000 ms timer.
  ASSERT_TRUE(PumpUntil([&] { return engine.closes == 1; }, 900));
  EXPECT_FALSE(engine.Core().HasCaptureDevice());
  EXPECT_EQ(engine.Core().OutstandingBuffers(), 0);
  EXPECT_EQ(engine.captured, test::Looped(loop, engine.captured.size()));
  EXPECT_TRUE(prompts_.Messages().empty());
}

TEST_F(EngineCoreTest, AShortWriteStopsAndTellsTheUser) {
  VirtualWaveSystem waves({"tone", "", false});
  MemoryEngine engine(waves, *mixers_, prompts_);
  ASSERT_TRUE(engine.Init());
  engine.failWrites = true;
  // Every block write fails, so capture must stop on its own, close once and show a single
  // message.
  ASSERT_TRUE(engine.Record({1, 44100, 16}));
  ASSERT_TRUE(PumpUntil([&] { return engine.closes == 1; }, 3000));
  EXPECT_EQ(prompts_.Messages(), std::vector<std::string>{"Write file failed"});
}

TEST_F(EngineCoreTest, PlaysExactlyTheSoundAndClosesAtItsEnd) {
  const std::string out = dir_.File("out.wav");
  VirtualWaveSystem waves({"silence", out, false});
  MemoryEngine engine(waves, *mixers_, prompts_);
  ASSERT_TRUE(engine.Init());
  const std::string sound = test::RampBytes(30000);  // 14.6 buffers
  ASSERT_TRUE(engine.Play({1, 44100, 16}, sound));
  ASSERT_TRUE(PumpUntil([&] { return engine.closes == 1; }, 3000));
  EXPECT_FALSE(engine.Core().HasOutputDevice());
  WavReader reader;
  ASSERT_TRUE(reader.Open(out)) << reader.Error();
  std::string played(reader.Info().dataSize, '\0');
  reader.Read(played.data(), played.size());
  // The end of the sound stops playback at once: buffers still queued then are cut off.
  ASSERT_LE(played.size(), sound.size());
  // The lower bound allows up to seven 4096-byte buffers to be cut off; whatever was played must
  // be an exact prefix of the sound.
  EXPECT_GE(played.size(), sound.size() - 7 * 4096);
  EXPECT_EQ(played, sound.substr(0, played.size()));
}

TEST_F(EngineCoreTest, DeviceErrorsUseTheWaveInTemplate) {
  // The input file does not exist, so opening capture fails.
  VirtualWaveSystem waves({dir_.File("missing.wav"), "", false});
  MemoryEngine engine(waves, *mixers_, prompts_);
  ASSERT_TRUE(engine.Init());
  EXPECT_FALSE(engine.Record({1, 44100, 16}));
  ASSERT_EQ(prompts_.Messages().size(), 1u);
  EXPECT_EQ(prompts_.Messages()[0].rfind("WAVEIN:", 0), 0u);
  // The message starts with "WAVEIN:" and ends with the name of the failing call.
  EXPECT_TRUE(prompts_.Messages()[0].ends_with(" waveInOpen()")) << prompts_.Messages()[0];
}

TEST_F(EngineCoreTest, InitRefusesADeviceOutOfRange) {
  VirtualWaveSystem waves({"tone", "", false});
  MemoryEngine engine(waves, *mixers_, prompts_);
  EXPECT_TRUE(engine.Init());
  // Hooks that do nothing, so this core exists only to check devices.
  struct Idle final : WaveEngineHooks {
    void StopCurrent() override {}
    void CloseInput() override {}
    void CloseOutput() override {}
    bool CaptureRunning() const override { return false; }
    bool TakeCapturedBlock(uint8_t*, size_t, size_t) override { return true; }
    bool PlaybackRunning() const override { return false; }
    size_t ReadPlayback(uint8_t*, size_t) override { return 0; }
  } idle;
  WaveEngineCore core(waves, *mixers_, prompts_, idle, nullptr);
  // The virtual system has one card, so 1 and −2 are out of range and each refusal shows one
  // message; 0 and −1 are accepted.
  EXPECT_FALSE(core.AcceptsDevice(1));
  EXPECT_FALSE(core.AcceptsDevice(-2));
  EXPECT_TRUE(core.AcceptsDevice(0));
  EXPECT_EQ(prompts_.Messages(), (std::vector<std::string>{"Error audio device", "Error audio device"}));
}

// One card whose capture moves `goodTransfers` blocks and then stops working.
class FailingCaptureSystem final : public WaveSystem {
 public:
  // Capture runs through a FailingPort that moves `goodTransfers` blocks; opening output always
  // fails with kWaveBadDeviceId.
  explicit FailingCaptureSystem(int goodTransfers) : goodTransfers_(goodTransfers) {}
  int CaptureDeviceCount() override { return 1; }
  int OutputDeviceCount() override { return 1; }
  bool CaptureDeviceName(int index, std::string* name) override {
    *name = "Failing card";
    return index == -1 || index == 0;
  }
  bool OutputDeviceName(int index, std::string* name) override {
    return CaptureDeviceName(index, name);
  }
  WaveResult OpenCapture(int, const PcmFormat& format, WaveNoticeSink* sink,
                         std::unique_ptr<WaveInDevice>* device) override {
    std::unique_ptr<WaveStream> stream;
    const WaveResult r =
        WaveStream::Open(WaveStream::Direction::kCapture,
                         std::make_unique<test::FailingPort>(goodTransfers_, false), format, sink,
                         &stream);
    *device = std::move(stream);
    return r;
  }
  WaveResult OpenOutput(int, const PcmFormat&, WaveNoticeSink*,
                        std::unique_ptr<WaveOutDevice>*) override {
    return kWaveBadDeviceId;
  }

 private:
  const int goodTransfers_;
};

// A device that stops working mid-take is told in the engine's box, and the take ends with what
// had been captured, its device closed.
TEST_F(EngineCoreTest, ADeviceThatStopsMidTakeIsToldAndTheTakeEndsWithWhatWasWritten) {
  // Five transfers succeed, so exactly five full 4096-byte blocks must reach the engine and
  // nothing after the failure.
  FailingCaptureSystem waves(5);
  MemoryEngine engine(waves, *mixers_, prompts_);
  ASSERT_TRUE(engine.Init());
  ASSERT_TRUE(engine.Record({1, 44100, 16}));
  ASSERT_TRUE(PumpUntil([&] { return engine.closes == 1; }, 5000));
  ASSERT_EQ(prompts_.Messages().size(), 1u);
  // The failure message carries the "WAVEIN:1:" prefix.
  EXPECT_EQ(prompts_.Messages()[0].rfind("WAVEIN:1:", 0), 0u) << prompts_.Messages()[0];
  EXPECT_FALSE(engine.Core().HasCaptureDevice());
  EXPECT_EQ(engine.Core().OutstandingBuffers(), 0);
  EXPECT_EQ(engine.captured, std::string(5 * 4096, '\x11'));
}

}  // namespace
}  // namespace mervo
