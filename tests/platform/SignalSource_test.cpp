/*
 * Checks that the virtual signal source fills device buffers with 8-bit silence, a continuous tone
 * or a looped WAV file fitted to the device's channels and rate, and that the audio backend
 * chooser follows the request or reports its fallback. A helper decodes the produced bytes into
 * numbers, so each expectation compares sample values rather than raw bytes.
 */
#include "platform/AudioBackend.h"
#include "platform/wave/virtual/SignalSource.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mervo {
namespace {

// Asks the source for exactly `frames` whole frames and decodes them. 8-bit samples are read as
// unsigned bytes, so silence is 128, and 16-bit samples as little-endian signed pairs. Channels
// stay interleaved, so a stereo result holds two entries per frame.
std::vector<int> Produce(SignalSource& source, const PcmFormat& format, size_t frames) {
  std::vector<uint8_t> bytes(frames * format.BlockAlign());
  source.Produce(bytes.data(), bytes.size());
  std::vector<int> samples;
  // Advances by the bytes of one sample: 1 for 8-bit, 2 for 16-bit.
  for (size_t i = 0; i < bytes.size(); i += format.bitsPerSample / 8)
    samples.push_back(format.bitsPerSample == 8 ? bytes[i]
                                                : static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
  return samples;
}

TEST(SignalSourceTest, SilenceAndToneInTheDeviceFormat) {
  SignalSource source;
  // 8-bit PCM is unsigned, so silence is the midpoint 128 rather than zero.
  ASSERT_TRUE(source.Configure("silence", PcmFormat{1, 8000, 8}, nullptr));
  EXPECT_EQ(Produce(source, PcmFormat{1, 8000, 8}, 3), (std::vector<int>{128, 128, 128}));

  const PcmFormat stereo{2, 44100, 16};
  // An empty name selects the tone, checked here in 16-bit stereo.
  ASSERT_TRUE(source.Configure("", stereo, nullptr));
  const std::vector<int> tone = Produce(source, stereo, 44100);
  // Phase advance per frame. Each expected sample is the rounded amplitude times the sine at that
  // frame, and both channels of a frame (indices 2*frame and 2*frame+1) carry the same value.
  const double step = 2 * M_PI * SignalSource::kToneHz / 44100;
  for (size_t frame : {0u, 25u, 44099u}) {
    const int expected = static_cast<int>(std::lround(SignalSource::kToneAmplitude * std::sin(step * frame)));
    EXPECT_EQ(tone[2 * frame], expected) << frame;
    EXPECT_EQ(tone[2 * frame + 1], expected) << frame;
  }
  // The next second starts where the first did: the tone keeps its phase.
  EXPECT_EQ(Produce(source, stereo, 26), std::vector<int>(tone.begin(), tone.begin() + 52));
}

TEST(SignalSourceTest, AFileIsLoopedAndFitsTheDeviceChannelsAndRate) {
  test::TempDir dir("signal");
  const PcmFormat fileFormat{2, 22050, 16};
  {
    WavWriter writer;
    ASSERT_TRUE(writer.Open(dir.File("in.wav"), fileFormat));
    // Three stereo frames: (100,300), (-100,-300) and (50,70). Their means are 200, -200 and 60;
    // after the third frame the file starts again at 200.
    const int16_t frames[] = {100, 300, -100, -300, 50, 70};
    writer.Write(frames, sizeof frames);
    ASSERT_TRUE(writer.Finalize());
  }
  SignalSource source;
  const PcmFormat mono44{1, 44100, 16};
  ASSERT_TRUE(source.Configure(dir.File("in.wav"), mono44, nullptr));
  // Twice the rate: each file frame twice; mono: the mean of left and right.
  EXPECT_EQ(Produce(source, mono44, 8), (std::vector<int>{200, 200, -200, -200, 60, 60, 200, 200}));

  std::string error;
  // A missing file fails Configure, and the error text must name the path.
  EXPECT_FALSE(source.Configure(dir.File("missing.wav"), mono44, &error));
  EXPECT_NE(error.find("missing.wav"), std::string::npos);
}

TEST(AudioBackendTest, ChoosesTheRequestedBackendOrReportsTheFallback) {
  struct Case {
    const char* requested;
    bool server;
    bool card;
    AudioBackend chosen;
    bool reported;
  };
  // Each row gives the request, whether a sound server and a card exist, the expected backend and
  // whether a report is expected. A correctly named request is honoured even when its server or
  // card is absent. The uppercase names are not recognised and fall back as an empty request does:
  // to ALSA with a card, else to the virtual backend.
  const Case cases[] = {
      {"", true, true, AudioBackend::kPulse, false},
      {"", false, true, AudioBackend::kAlsa, true},
      {"", false, false, AudioBackend::kVirtual, true},
      {"virtual", true, true, AudioBackend::kVirtual, false},
      {"alsa", true, false, AudioBackend::kAlsa, false},
      {"pulse", false, true, AudioBackend::kPulse, false},
      {"PULSE", false, true, AudioBackend::kAlsa, true},
      {"ALSA", false, false, AudioBackend::kVirtual, true},
  };
  for (const Case& c : cases) {
    const BackendChoice<AudioBackend> choice = ChooseAudioBackend(c.requested, c.server, c.card);
    EXPECT_EQ(choice.kind, c.chosen) << c.requested;
    // A non-empty report marks exactly the rows that fell back.
    EXPECT_EQ(!choice.report.empty(), c.reported) << c.requested << ": " << choice.report;
  }
}

}  // namespace
}  // namespace mervo
