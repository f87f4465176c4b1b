#include "NoticeRecorder.h"
#include "platform/wave/WaveStream.h"
#include "platform/wave/virtual/VirtualWaveSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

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
  BufferSet buffers(2, 44100 * 4 / 10);  // 100 ms each
  QueueAll(*device, buffers);
  ASSERT_EQ(device->Start(), kWaveOk);
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kCaptureData) == 1; }));
  PumpUntil([] { return false; }, 30);
  ASSERT_EQ(device->Stop(), kWaveOk);
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kCaptureData) == 2; }));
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
  ASSERT_EQ(device->Start(), kWaveOk);
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kCaptureData) == 1; }));
  EXPECT_EQ(device->LostFrames(), 0u);
  PumpUntil([] { return false; }, 400);
  device->AddBuffer(&buffers.headers[0]);
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kCaptureData) == 2; }));
  // About 400 − 100 − 10 ms were lost; the pumping may have taken a little longer.
  EXPECT_GE(device->LostFrames(), 44100u * 280 / 1000);
  EXPECT_LE(device->LostFrames(), 44100u * 600 / 1000);
  device->Close();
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
  WaveStream device(WaveStream::Direction::kCapture, std::make_unique<LostAfterOneTransferPort>(),
                    kMono16, &sink);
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
  ASSERT_EQ(sink.All().size(), 5u);
  EXPECT_EQ(sink.All()[2].header, &buffers.headers[1]);
  EXPECT_EQ(sink.All()[3].header, &buffers.headers[2]);
}

}  // namespace
}  // namespace mervo
