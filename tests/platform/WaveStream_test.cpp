#include "FailingPort.h"
#include "NoticeRecorder.h"
#include "platform/wave/WaveNoticeChannel.h"
#include "platform/wave/WaveStream.h"
#include "platform/wave/virtual/VirtualWaveSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace mervo {
namespace {

using test::BufferSet;
using test::NoticeRecorder;
using test::PumpUntil;

constexpr PcmFormat kMono16{1, 44100, 16};

std::string RampBytes(size_t samples) {
  std::string bytes;
  for (size_t i = 0; i < samples; ++i) {
    const int16_t v = static_cast<int16_t>(i * 7 - 3000);
    bytes.push_back(static_cast<char>(v & 0xFF));
    bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  return bytes;
}

void QueueAll(WaveInDevice& device, BufferSet& buffers) {
  for (auto& h : buffers.headers) {
    ASSERT_EQ(device.Prepare(&h), kWaveOk);
    ASSERT_EQ(device.AddBuffer(&h), kWaveOk);
  }
}

std::unique_ptr<WaveStream> OpenStream(WaveStream::Direction direction,
                                       std::unique_ptr<PcmPort> port, WaveNoticeSink* sink) {
  std::unique_ptr<WaveStream> stream;
  EXPECT_EQ(WaveStream::Open(direction, std::move(port), kMono16, sink, &stream), kWaveOk);
  return stream;
}

class WaveStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { test::EnsureApplication(); }
  test::TempDir dir_{"wave stream"};
};

TEST_F(WaveStreamTest, CaptureDeliversTheInputFileLoopedInOrderOnTheOwnerThread) {
  const std::string input = dir_.File("in.wav");
  const std::string ramp = RampBytes(1500);
  {
    WavWriter writer;
    ASSERT_TRUE(writer.Open(input, kMono16));
    writer.Write(ramp.data(), ramp.size());
    ASSERT_TRUE(writer.Finalize());
  }
  VirtualWaveSystem waves({input, "", false});
  NoticeRecorder sink;
  std::unique_ptr<WaveInDevice> device;
  ASSERT_EQ(waves.OpenCapture(-1, kMono16, &sink, &device), kWaveOk);
  BufferSet buffers(3, 1000);
  QueueAll(*device, buffers);
  std::string captured;
  int delivered = 0;
  sink.OnNotice([&](WaveNotice notice, WaveHeader* h) {
    if (notice != WaveNotice::kCaptureData || ++delivered > 10) return;
    captured.append(reinterpret_cast<char*>(h->data), h->bytesRecorded);
    if (delivered < 10) device->AddBuffer(h);
  });
  ASSERT_EQ(device->Start(), kWaveOk);
  ASSERT_TRUE(PumpUntil([&] { return delivered >= 10; }));
  ASSERT_EQ(device->Reset(), kWaveOk);
  ASSERT_EQ(device->Close(), kWaveOk);
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kCaptureClose) == 1; }));

  const std::string expected = (ramp + ramp + ramp + ramp + ramp + ramp + ramp).substr(0, 10000);
  EXPECT_TRUE(captured == expected) << "captured bytes differ from the input file";
  const auto& all = sink.All();
  EXPECT_EQ(all.front().notice, WaveNotice::kCaptureOpen);
  EXPECT_EQ(all.back().notice, WaveNotice::kCaptureClose);
  for (const auto& r : all) EXPECT_EQ(r.thread, std::this_thread::get_id());
  EXPECT_FALSE(sink.SawBufferStillQueued());
}

// Paced, buffers of a whole second never fill, so everything is still queued at the reset.
TEST_F(WaveStreamTest, ResetReturnsEveryQueuedBufferOnceInQueueOrderBeforeTheCloseNotice) {
  VirtualWaveSystem waves({"tone", "", true});
  for (bool capture : {true, false}) {
    SCOPED_TRACE(capture ? "capture" : "output");
    NoticeRecorder sink;
    std::unique_ptr<WaveInDevice> in;
    std::unique_ptr<WaveOutDevice> out;
    WaveDevice* device = nullptr;
    if (capture) {
      ASSERT_EQ(waves.OpenCapture(0, kMono16, &sink, &in), kWaveOk);
      device = in.get();
    } else {
      ASSERT_EQ(waves.OpenOutput(0, kMono16, &sink, &out), kWaveOk);
      ASSERT_EQ(out->Pause(), kWaveOk);
      device = out.get();
    }
    BufferSet buffers(5, kMono16.BytesPerSecond());
    for (auto& h : buffers.headers) {
      ASSERT_EQ(device->Prepare(&h), kWaveOk);
      ASSERT_EQ(capture ? in->AddBuffer(&h) : out->Write(&h), kWaveOk);
    }
    if (capture) {
      ASSERT_EQ(in->Start(), kWaveOk);
    }
    ASSERT_EQ(device->Reset(), kWaveOk);
    ASSERT_EQ(device->Close(), kWaveOk);
    const WaveNotice close = capture ? WaveNotice::kCaptureClose : WaveNotice::kOutputClose;
    ASSERT_TRUE(PumpUntil([&] { return sink.Count(close) == 1; }));

    const auto& all = sink.All();
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[0].notice, capture ? WaveNotice::kCaptureOpen : WaveNotice::kOutputOpen);
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(all[i + 1].notice, capture ? WaveNotice::kCaptureData : WaveNotice::kOutputDone);
      EXPECT_EQ(all[i + 1].header, &buffers.headers[i]);
      EXPECT_TRUE(buffers.headers[i].flags & WaveHeader::kDone);
    }
    EXPECT_EQ(all[6].notice, close);
  }
}

TEST_F(WaveStreamTest, StopReturnsOnlyThePartlyFilledBuffer) {
  VirtualWaveSystem waves({"tone", "", true});
  NoticeRecorder sink;
  std::unique_ptr<WaveInDevice> device;
  ASSERT_EQ(waves.OpenCapture(0, PcmFormat{2, 44100, 16}, &sink, &device), kWaveOk);
  // 100 ms, then ten seconds that no pause of this test can fill.
  BufferSet buffers(2, 44100 * 4 * 10);
  buffers.headers[0].bufferLength = 44100 * 4 / 10;
  QueueAll(*device, buffers);
  ASSERT_EQ(device->Start(), kWaveOk);
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kCaptureData) == 1; }));
  // A stop before the first period reached the buffer returns nothing; the test then starts
  // again, however slowly the machine runs the device thread.
  for (int attempt = 0; attempt < 50 && sink.Count(WaveNotice::kCaptureData) == 1; ++attempt) {
    PumpUntil([] { return false; }, 30);
    ASSERT_EQ(device->Stop(), kWaveOk);
    PumpUntil([&] { return sink.Count(WaveNotice::kCaptureData) == 2; }, 20);
    if (sink.Count(WaveNotice::kCaptureData) == 1) {
      ASSERT_EQ(device->Start(), kWaveOk);
    }
  }
  ASSERT_EQ(sink.Count(WaveNotice::kCaptureData), 2u);
  const WaveHeader& partial = buffers.headers[1];
  EXPECT_GT(partial.bytesRecorded, 0u);
  EXPECT_LT(partial.bytesRecorded, partial.bufferLength);
  EXPECT_EQ(partial.bytesRecorded % 4, 0u);

  // Stopped with an empty buffer queued: nothing comes back, and closing is refused until a
  // reset returns it.
  device->AddBuffer(&buffers.headers[0]);
  ASSERT_EQ(device->Stop(), kWaveOk);
  EXPECT_EQ(device->Close(), kWaveStillPlaying);
  ASSERT_EQ(device->Reset(), kWaveOk);
  EXPECT_EQ(device->Close(), kWaveOk);
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kCaptureClose) == 1; }));
  EXPECT_EQ(sink.Count(WaveNotice::kCaptureData), 3u);
  EXPECT_EQ(buffers.headers[0].bytesRecorded, 0u);
}

TEST_F(WaveStreamTest, RefusesMisuseWithItsErrorCodes) {
  VirtualWaveSystem waves({"silence", "", true});
  std::unique_ptr<WaveInDevice> device;
  EXPECT_EQ(waves.OpenCapture(1, kMono16, nullptr, &device), kWaveBadDeviceId);
  EXPECT_EQ(waves.OpenCapture(0, PcmFormat{3, 44100, 16}, nullptr, &device), kWaveBadFormat);
  EXPECT_EQ(waves.OpenCapture(0, PcmFormat{1, 44100, 24}, nullptr, &device), kWaveBadFormat);
  ASSERT_EQ(waves.OpenCapture(0, kMono16, nullptr, &device), kWaveOk);

  BufferSet buffers(1, 512);
  WaveHeader& h = buffers.headers[0];
  EXPECT_EQ(device->AddBuffer(&h), kWaveUnprepared);
  WaveHeader empty;
  EXPECT_EQ(device->Prepare(&empty), kWaveInvalidParam);
  ASSERT_EQ(device->Prepare(&h), kWaveOk);
  ASSERT_EQ(device->AddBuffer(&h), kWaveOk);
  EXPECT_EQ(device->AddBuffer(&h), kWaveStillPlaying);
  EXPECT_EQ(device->Unprepare(&h), kWaveStillPlaying);
  EXPECT_EQ(device->Close(), kWaveStillPlaying);
  auto* asOutput = dynamic_cast<WaveOutDevice*>(device.get());
  ASSERT_NE(asOutput, nullptr);
  EXPECT_EQ(asOutput->Write(&h), kWaveNotSupported);
  EXPECT_EQ(asOutput->Pause(), kWaveNotSupported);
  ASSERT_EQ(device->Reset(), kWaveOk);
  EXPECT_EQ(device->Unprepare(&h), kWaveOk);
  EXPECT_EQ(device->Close(), kWaveOk);
  EXPECT_EQ(device->Start(), kWaveInvalidHandle);
  EXPECT_LE(WaveErrorText(kWaveStillPlaying, true).size(), kWaveErrorTextMaxChars);
  EXPECT_NE(WaveErrorText(kWaveStillPlaying, true), WaveErrorText(kWaveStillPlaying, false));
}

TEST_F(WaveStreamTest, OutputWritesWhatIsPlayedToTheWavFileInWholeFrames) {
  const std::string output = dir_.File("out.wav");
  VirtualWaveSystem waves({"", output, false});
  NoticeRecorder sink;
  std::unique_ptr<WaveOutDevice> device;
  ASSERT_EQ(waves.OpenOutput(-1, kMono16, &sink, &device), kWaveOk);
  const std::string ramp = RampBytes(1200);
  BufferSet buffers(3, 800);
  buffers.headers[2].bufferLength = 799;  // the odd byte is no whole frame
  for (size_t i = 0; i < 3; ++i) {
    std::memcpy(buffers.data[i].data(), ramp.data() + 800 * i, 800);
    device->Prepare(&buffers.headers[i]);
    ASSERT_EQ(device->Write(&buffers.headers[i]), kWaveOk);
  }
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kOutputDone) == 3; }));
  ASSERT_EQ(device->Close(), kWaveOk);
  device.reset();

  WavReader reader;
  ASSERT_TRUE(reader.Open(output));
  EXPECT_EQ(reader.Info().format, kMono16);
  std::string played(4000, '\0');
  played.resize(reader.Read(played.data(), played.size()));
  EXPECT_EQ(played, ramp.substr(0, 2398));
}

// An engine closes and drops its device from inside the notice of the last buffer.
TEST_F(WaveStreamTest, ADeviceClosedInsideANoticeStillSendsItsCloseNoticeLast) {
  VirtualWaveSystem waves({"tone", "", false});
  NoticeRecorder sink;
  std::unique_ptr<WaveInDevice> device;
  ASSERT_EQ(waves.OpenCapture(0, kMono16, &sink, &device), kWaveOk);
  BufferSet buffers(2, 256);
  QueueAll(*device, buffers);
  int returned = 0;
  sink.OnNotice([&](WaveNotice notice, WaveHeader* h) {
    if (notice != WaveNotice::kCaptureData) return;
    device->Unprepare(h);
    if (++returned == 2) {
      EXPECT_EQ(device->Close(), kWaveOk);
      device.reset();
    }
  });
  ASSERT_EQ(device->Start(), kWaveOk);
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kCaptureClose) == 1; }));
  EXPECT_EQ(sink.All().back().notice, WaveNotice::kCaptureClose);
  EXPECT_EQ(sink.All().size(), 4u);
}

// A sink that shows a message box runs a nested event loop inside a notice; the notices behind
// it must wait for it to return.
TEST_F(WaveStreamTest, ANestedEventLoopInsideANoticeDoesNotReenterTheSink) {
  VirtualWaveSystem waves({"tone", "", false});
  NoticeRecorder sink;
  std::unique_ptr<WaveInDevice> device;
  ASSERT_EQ(waves.OpenCapture(0, kMono16, &sink, &device), kWaveOk);
  BufferSet buffers(4, 256);
  QueueAll(*device, buffers);
  bool inside = false;
  bool reentered = false;
  sink.OnNotice([&](WaveNotice, WaveHeader*) {
    reentered |= inside;
    inside = true;
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    inside = false;
  });
  ASSERT_EQ(device->Start(), kWaveOk);
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kCaptureData) == 4; }));
  EXPECT_FALSE(reentered);
  EXPECT_EQ(sink.All().size(), 5u);
  device->Close();
}

// Paced, the card holds 100 ms: a program that leaves it without buffers for longer loses the
// rest, and the device says how much.
TEST_F(WaveStreamTest, PacedCaptureCountsWhatALateProgramLost) {
  VirtualWaveSystem waves({"tone", "", true});
  NoticeRecorder sink;
  std::unique_ptr<WaveInDevice> device;
  ASSERT_EQ(waves.OpenCapture(0, kMono16, &sink, &device), kWaveOk);
  BufferSet buffers(1, 441 * 2);  // 10 ms
  QueueAll(*device, buffers);
  QElapsedTimer sinceStart;
  sinceStart.start();
  ASSERT_EQ(device->Start(), kWaveOk);
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kCaptureData) == 1; }));
  PumpUntil([] { return false; }, 400);
  device->AddBuffer(&buffers.headers[0]);
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kCaptureData) == 2; }));
  // At least 400 − 100 − 10 ms were lost, and never more than the time that passed since the
  // start, however long a loaded machine took for each step.
  EXPECT_GE(device->LostFrames(), 44100u * 280 / 1000);
  EXPECT_LE(device->LostFrames(), 44100u * static_cast<uint64_t>(sinceStart.elapsed()) / 1000);
  device->Close();
}

// A device whose start or transfer fails tells its owner once, and keeps the buffers it holds
// until a reset returns them, so the owner can end the take with what it has.
TEST_F(WaveStreamTest, ADeviceThatFailsSaysSoAndKeepsItsBuffersForTheReset) {
  for (const bool capture : {true, false}) {
    for (const bool startFails : {false, true}) {
      SCOPED_TRACE(std::string(capture ? "capture" : "output") +
                   (startFails ? ", start fails" : ", transfer fails"));
      NoticeRecorder sink;
      auto stream = OpenStream(capture ? WaveStream::Direction::kCapture
                                       : WaveStream::Direction::kOutput,
                               std::make_unique<test::FailingPort>(2, startFails), &sink);
      ASSERT_TRUE(stream);
      BufferSet buffers(4, 400);
      // Output plays from its first write: paused, every buffer is queued before the port can
      // fail, however slowly this thread runs.
      if (!capture) ASSERT_EQ(stream->Pause(), kWaveOk);
      for (auto& h : buffers.headers) {
        ASSERT_EQ(stream->Prepare(&h), kWaveOk);
        ASSERT_EQ(capture ? stream->AddBuffer(&h) : stream->Write(&h), kWaveOk);
      }
      ASSERT_EQ(capture ? stream->Start() : stream->Restart(), kWaveOk);
      const WaveNotice failed = capture ? WaveNotice::kCaptureFailed : WaveNotice::kOutputFailed;
      const WaveNotice done = capture ? WaveNotice::kCaptureData : WaveNotice::kOutputDone;
      ASSERT_TRUE(PumpUntil([&] { return sink.Count(failed) == 1; }));
      // A transfer that fails hands back the buffer it was filling, empty here.
      EXPECT_EQ(sink.Count(done), startFails ? 0u : 3u);
      EXPECT_EQ(stream->Close(), kWaveStillPlaying);
      ASSERT_EQ(stream->Reset(), kWaveOk);
      ASSERT_EQ(stream->Close(), kWaveOk);
      const WaveNotice close = capture ? WaveNotice::kCaptureClose : WaveNotice::kOutputClose;
      ASSERT_TRUE(PumpUntil([&] { return sink.Count(close) == 1; }));
      EXPECT_EQ(sink.Count(done), 4u);
      EXPECT_EQ(sink.Count(failed), 1u);
    }
  }
}

// The channel never loses a notice: past its ring it keeps them in order all the same.
TEST_F(WaveStreamTest, TheNoticeChannelKeepsEveryNoticeBeyondItsRing) {
  NoticeRecorder sink;
  WaveNoticeChannel* channel = WaveNoticeChannel::Create(&sink);
  ASSERT_NE(channel, nullptr);
  std::vector<WaveHeader> headers(3 * WaveNoticeChannel::kMaxQueuedBuffers);
  for (size_t i = 0; i < headers.size(); ++i) {
    channel->Send(WaveNotice::kOutputDone, &headers[i]);
    // Delivery starts while the sender goes on, as it does with a device thread.
    if (i == headers.size() / 2) QCoreApplication::processEvents();
  }
  channel->Release();
  ASSERT_TRUE(PumpUntil([&] { return sink.All().size() == headers.size(); }));
  for (size_t i = 0; i < headers.size(); ++i) EXPECT_EQ(sink.All()[i].header, &headers[i]) << i;
}

// Runs in a child process with no descriptor left: exits with 0 when opening a device failed
// with a code and left no device behind.
[[noreturn]] void OpenWithoutFreeDescriptors() {
  // Everything but the device is made first, while descriptors are left.
  VirtualWaveSystem waves({"silence", "", false});
  NoticeRecorder sink;
  std::unique_ptr<WaveInDevice> device;
  const int lowestFree = ::dup(0);
  ::close(lowestFree);
  const rlimit limit{static_cast<rlim_t>(lowestFree), static_cast<rlim_t>(lowestFree)};
  ::setrlimit(RLIMIT_NOFILE, &limit);
  const WaveResult result = waves.OpenCapture(0, kMono16, &sink, &device);
  std::_Exit(result == kWaveNoMemory && !device ? 0 : 1);
}

// Without a descriptor for its wake-up the device could never deliver a notice: it does not open.
TEST_F(WaveStreamTest, OpeningFailsWhenNoNoticeChannelCanBeMade) {
#ifdef MERVO_SANITIZE_UNDEFINED
  GTEST_SKIP() << "UndefinedBehaviorSanitizer checks every virtual call through a pipe, which "
                  "cannot be made without a free descriptor";
#endif
  EXPECT_EXIT(OpenWithoutFreeDescriptors(), testing::ExitedWithCode(0), "");
}

// Buffers that a reset returned are queued again before their notices arrive, over and over,
// while the device thread moves them: each buffer accepted comes back exactly once. Run under
// ThreadSanitizer this also checks that the owner and the device thread share the headers'
// flags safely.
TEST_F(WaveStreamTest, PauseRestartAndResetWithBuffersQueuedAgainBeforeTheirNotices) {
  VirtualWaveSystem waves({"silence", "", false});
  NoticeRecorder sink;
  std::unique_ptr<WaveOutDevice> device;
  ASSERT_EQ(waves.OpenOutput(0, kMono16, &sink, &device), kWaveOk);
  BufferSet buffers(8, 256);
  size_t accepted = 0;
  for (int round = 0; round < 300; ++round) {
    for (auto& h : buffers.headers) {
      if (device->Prepare(&h) != kWaveOk) continue;
      if (device->Write(&h) == kWaveOk) ++accepted;
    }
    // Paused every third round, reset every second, restarted after the pause.
    const bool pause = round % 3 == 0;
    EXPECT_EQ(pause ? device->Pause() : kWaveOk, kWaveOk);
    EXPECT_EQ(round % 2 == 0 ? device->Reset() : kWaveOk, kWaveOk);
    EXPECT_EQ(pause ? device->Restart() : kWaveOk, kWaveOk);
    if (round % 7 == 0) QCoreApplication::processEvents();
  }
  ASSERT_EQ(device->Reset(), kWaveOk);
  ASSERT_EQ(device->Close(), kWaveOk);
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kOutputClose) == 1; }));
  EXPECT_GT(accepted, 300u);
  EXPECT_EQ(sink.Count(WaveNotice::kOutputDone), accepted);
  EXPECT_EQ(sink.All().back().notice, WaveNotice::kOutputClose);
}

// A stream that moves 100 bytes and is then lost for good, as an unplugged card is.
class LostAfterOneTransferPort final : public PcmPort {
 public:
  bool Start() override { return true; }
  void Stop() override {}
  void Drain() override {}
  long Transfer(uint8_t* data, size_t) override {
    if (moved_) return -1;
    moved_ = true;
    std::memset(data, 7, 100);
    return 100;
  }
  void Interrupt() override {}
  uint64_t LostFrames() const override { return 0; }
  int MixerId() const override { return -1; }

 private:
  bool moved_ = false;
};

TEST_F(WaveStreamTest, ALostStreamHandsBackItsBufferAndThenRefusesBuffers) {
  NoticeRecorder sink;
  auto stream = OpenStream(WaveStream::Direction::kCapture,
                           std::make_unique<LostAfterOneTransferPort>(), &sink);
  ASSERT_TRUE(stream);
  WaveStream& device = *stream;
  BufferSet buffers(3, 512);
  QueueAll(device, buffers);
  ASSERT_EQ(device.Start(), kWaveOk);
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kCaptureData) == 1; }));
  EXPECT_EQ(sink.All()[1].header, &buffers.headers[0]);
  EXPECT_EQ(sink.All()[1].bytes, std::string(100, '\7')) << "what it held before the loss";
  EXPECT_EQ(device.AddBuffer(&buffers.headers[0]), kWaveNoDriver);
  EXPECT_EQ(device.Start(), kWaveOk);
  EXPECT_EQ(device.AddBuffer(&buffers.headers[0]), kWaveNoDriver) << "a start does not revive it";
  ASSERT_EQ(device.Reset(), kWaveOk);
  ASSERT_EQ(device.Close(), kWaveOk);
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kCaptureClose) == 1; }));
  ASSERT_EQ(sink.All().size(), 6u);
  EXPECT_EQ(sink.All()[2].notice, WaveNotice::kCaptureFailed) << "told once, after the data";
  EXPECT_EQ(sink.All()[3].header, &buffers.headers[1]);
  EXPECT_EQ(sink.All()[4].header, &buffers.headers[2]);
}

}  // namespace
}  // namespace mervo
