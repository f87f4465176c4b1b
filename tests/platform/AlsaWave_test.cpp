/*
 * Runs the ALSA wave backend through the real alsa-lib, using a per-process configuration whose
 * default device reads capture data from one file and writes playback to another. Each test opens
 * a device, prepares and queues buffers, and pumps the Qt event loop until the expected notices
 * arrive. It then closes the device and waits for the close notice before checking what the sink
 * recorded or what the file holds.
 */
#include "NoticeRecorder.h"
#include "platform/wave/alsa/AlsaWaveSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace mervo {
namespace {

using test::BufferSet;
using test::NoticeRecorder;
using test::PumpUntil;

// 16-bit stereo at 44100 Hz, which is 4 bytes per frame.
constexpr PcmFormat kStereo16{2, 44100, 16};

// Makes a byte pattern that does not repeat every 256 bytes. The i / 251 term adds one every 251
// bytes, so byte 0 is 0 but byte 256 is 1, and a block delivered at the wrong offset shows up.
std::string KnownBytes(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 37 + i / 251) & 0xFF);
  return bytes;
}

// ALSA's default device, for this test process only, is the "file" plugin over the "null"
// device: capture reads in.raw, playback writes out.raw. That runs the real alsa-lib code path
// on a machine without a sound card.
class AlsaWaveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir("alsa-wave");  // ALSA_CONFIG_PATH splits at spaces
    // Writes 64 KiB of input, more than the 4 × 4096 bytes the capture test takes.
    test::WriteFile(dir_->File("in.raw"), KnownBytes(64 * 1024));
    test::WriteFile(dir_->File("asound.conf"),
                    "pcm.!default {\n"
                    "  type file\n"
                    "  slave.pcm { type null }\n"
                    "  file \"" + dir_->File("out.raw") + "\"\n"
                    "  infile \"" + dir_->File("in.raw") + "\"\n"
                    "  format \"raw\"\n"
                    "}\n");
    // Set before any device is opened, and it overwrites any earlier value, so alsa-lib loads this
    // file for the whole suite.
    setenv("ALSA_CONFIG_PATH", dir_->File("asound.conf").c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // Notices are delivered through the Qt event loop, which needs an application object.
  void SetUp() override { test::EnsureApplication(); }

  static test::TempDir* dir_;
};
test::TempDir* AlsaWaveTest::dir_ = nullptr;

TEST_F(AlsaWaveTest, CaptureDeliversTheBytesTheDeviceReads) {
  AlsaWaveSystem waves;
  NoticeRecorder sink;
  std::unique_ptr<WaveInDevice> device;
  // -1 opens the default device, which the configuration above points at the file plugin.
  ASSERT_EQ(waves.OpenCapture(-1, kStereo16, &sink, &device), kWaveOk);
  BufferSet buffers(4, 4096);
  for (auto& h : buffers.headers) {
    ASSERT_EQ(device->Prepare(&h), kWaveOk);
    ASSERT_EQ(device->AddBuffer(&h), kWaveOk);
  }
  ASSERT_EQ(device->Start(), kWaveOk);
  // The buffers are not requeued, so exactly four data notices are expected.
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kCaptureData) == 4; }));
  ASSERT_EQ(device->Close(), kWaveOk);
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kCaptureClose) == 1; }));

  std::string captured;
  for (const auto& r : sink.All())
    if (r.notice == WaveNotice::kCaptureData) captured += r.bytes;
  ASSERT_EQ(captured.size(), 4u * 4096);
  // The captured bytes must equal the start of in.raw, in order.
  EXPECT_TRUE(captured == KnownBytes(64 * 1024).substr(0, captured.size()))
      << "captured bytes differ from the device's input";
  EXPECT_EQ(sink.All().front().notice, WaveNotice::kCaptureOpen);
}

TEST_F(AlsaWaveTest, PlaybackWritesTheQueuedBytesInOrder) {
  AlsaWaveSystem waves;
  NoticeRecorder sink;
  std::unique_ptr<WaveOutDevice> device;
  ASSERT_EQ(waves.OpenOutput(-1, kStereo16, &sink, &device), kWaveOk);
  const std::string bytes = KnownBytes(3 * 4096);
  BufferSet buffers(3, 4096);
  for (size_t i = 0; i < 3; ++i) {
    std::memcpy(buffers.data[i].data(), bytes.data() + 4096 * i, 4096);
    ASSERT_EQ(device->Prepare(&buffers.headers[i]), kWaveOk);
    ASSERT_EQ(device->Write(&buffers.headers[i]), kWaveOk);
  }
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kOutputDone) == 3; }));
  ASSERT_EQ(device->Close(), kWaveOk);
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(WaveNotice::kOutputClose) == 1; }));
  device.reset();

  const std::string written = test::ReadFile(dir_->File("out.raw"));
  EXPECT_TRUE(written == bytes) << "wrote " << written.size() << " bytes, expected "
                                << bytes.size();
  // Notice 0 is the open notice, so done notices 1 to 3 hand back the headers in the order they
  // were written.
  EXPECT_EQ(sink.All()[1].header, &buffers.headers[0]);
  EXPECT_EQ(sink.All()[3].header, &buffers.headers[2]);
}

TEST_F(AlsaWaveTest, AnUnknownDeviceIsRefused) {
  AlsaWaveSystem waves;
  std::unique_ptr<WaveInDevice> device;
  // The device count is one past the last valid index.
  EXPECT_EQ(waves.OpenCapture(waves.CaptureDeviceCount(), kStereo16, nullptr, &device),
            kWaveBadDeviceId);
  // A null sink is passed because neither open is expected to succeed.
  EXPECT_EQ(waves.OpenCapture(-1, PcmFormat{2, 44100, 24}, nullptr, &device), kWaveBadFormat);
}

}  // namespace
}  // namespace mervo
