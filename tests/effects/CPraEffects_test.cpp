#include "effects/CPraEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace mervo {
namespace {

constexpr int32_t kRate = 44100;

int16_t Clamp16(double r) {
  if (r > 32767) return 32767;
  if (r < -32768) return -32768;
  return static_cast<int16_t>(std::trunc(r));
}

// Noise-like test signal with loud peaks, the same on every call.
std::vector<int16_t> Signal(size_t n, int amplitude) {
  std::vector<int16_t> out(n);
  uint32_t seed = 7;
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    const double noise = static_cast<int32_t>((seed >> 8) & 0xFFFF) - 32768;
    out[i] = static_cast<int16_t>(amplitude * std::sin(i * 0.05) + noise * amplitude / 65536.0);
  }
  return out;
}

CPraEffects Configured() {
  CPraEffects fx;
  fx.Configure(kRate);
  return fx;
}

TEST(CPraEffects, StartsWithTheDocumentedSettings) {
  const CPraEffects fx;
  EXPECT_EQ(fx.Gain(), 3);
  EXPECT_EQ(fx.SampleRate(), 44100);
  EXPECT_EQ(fx.Delay(), 100);
  EXPECT_EQ(fx.DelayLineLength(), 0u);
  EXPECT_EQ(fx.Decay(), 0.4000000059604645);
  EXPECT_EQ(fx.DecaySetting(), 0.4000000059604645);
  EXPECT_EQ(fx.Dry(), 1.0);
  EXPECT_EQ(fx.Wet(), 1.0);
  EXPECT_EQ(fx.Feedback(), 0.5);
  EXPECT_EQ(fx.SweepRate(), 1.0);
  EXPECT_EQ(fx.Depth(), 4.0);
  EXPECT_EQ(fx.BaseFrequency(), 100.0);
  for (int b = 1; b <= CPraEffects::kBandCount; ++b) {
    EXPECT_EQ(fx.BandGain(b), 0);
    EXPECT_TRUE(fx.Band(b).Enabled());
    EXPECT_EQ(fx.Band(b).Type(), CPraEqBand::FilterType::kPeaking);
  }
  // Every stage is off: the block comes back untouched.
  std::vector<int16_t> block = Signal(500, 30000);
  const std::vector<int16_t> before = block;
  CPraEffects copy = fx;
  copy.Process(block.data(), block.size());
  EXPECT_EQ(block, before);
}

TEST(CPraEffects, AmplifyScalesTruncatesAndClampsAtFullScale) {
  struct Case {
    int gainDb;
    int16_t in;
  };
  for (const Case c : {Case{12, 32767}, Case{12, -32768}, Case{12, 5000}, Case{12, -5000},
                       Case{3, 1001}, Case{-12, 32767}, Case{-12, -3}, Case{0, -32768}}) {
    CPraEffects fx = Configured();
    fx.SetGain(c.gainDb);
    fx.SetAmplifyOn(true);
    int16_t v = c.in;
    fx.Process(&v, 1);
    EXPECT_EQ(v, Clamp16(std::pow(10.0, c.gainDb / 20.0) * c.in)) << c.gainDb << " dB, " << c.in;
  }
  // The three full-scale cases worked out by hand.
  CPraEffects fx = Configured();
  fx.SetGain(12);
  fx.SetAmplifyOn(true);
  int16_t v[3] = {32767, -32768, 8000};
  fx.Process(v, 3);
  EXPECT_EQ(v[0], 32767);
  EXPECT_EQ(v[1], -32768);
  EXPECT_EQ(v[2], 31848);  // 8000 × 3.98107… = 31848.6
}

TEST(CPraEffects, EchoRecirculatesWithTheDelayLineOfTheRate) {
  CPraEffects fx = Configured();
  EXPECT_EQ(fx.DelayLineLength(), 4400u);  // 100 ms at 44 values per ms
  fx.SetDelay(1);
  ASSERT_EQ(fx.DelayLineLength(), 44u);
  fx.SetDecay(0.5);
  fx.SetEchoOn(true);

  // An impulse of 10000 and then silence, over three periods of 44 values.
  std::vector<int16_t> block(3 * 44, 0);
  block[0] = 10000;
  block[50] = 1000;
  fx.Process(block.data(), block.size());
  EXPECT_EQ(block[0], 10000);
  EXPECT_EQ(block[44], 5000);     // 10000 × 0.5
  EXPECT_EQ(block[88], 2500);     // 5000 × 0.5
  EXPECT_EQ(block[50], 1000);
  EXPECT_EQ(block[94], 500);
  EXPECT_EQ(block[1], 0);
  EXPECT_EQ(block[43], 0);

  // Decay 0.4 (single precision) truncates toward zero, also for negative values.
  fx.SetDecay(0.4f);
  EXPECT_EQ(fx.Decay(), 0.4000000059604645);
  std::vector<int16_t> neg(89, 0);
  neg[0] = -1001;
  fx.Process(neg.data(), neg.size());
  EXPECT_EQ(neg[44], -400);  // −400.4 → −400
  EXPECT_EQ(neg[88], -160);  // −160.0000… → −160
}

TEST(CPraEffects, EchoSaturatesALoudInputPlusALoudEcho) {
  CPraEffects fx = Configured();
  fx.SetDelay(1);
  fx.SetDecay(0.9);
  fx.SetEchoOn(true);
  std::vector<int16_t> block(45, 0);
  block[0] = 30000;
  block[44] = 30000;  // meets the echo of 27000: 57000 would wrap to −8536
  fx.Process(block.data(), block.size());
  EXPECT_EQ(block[44], 32767);
  fx.SetDecay(0.9);  // a fresh, silent line
  std::vector<int16_t> low(45, 0);
  low[0] = -30000;
  low[44] = -30000;
  fx.Process(low.data(), low.size());
  EXPECT_EQ(low[44], -32768);
}

TEST(CPraEffects, DecayAboveTheLimitIsStoredAsSinglePrecisionLimit) {
  CPraEffects fx = Configured();
  for (double d : {0.95, 1.5, static_cast<double>(0.1f * 9)}) {  // the panel's slider at 9 gives 0.90000004f
    fx.SetDecay(d);
    EXPECT_EQ(fx.DecaySetting(), static_cast<double>(0.9f)) << d;
    EXPECT_EQ(fx.Decay(), static_cast<double>(0.9f)) << d;
  }
  fx.SetDecay(0.3);
  EXPECT_EQ(fx.Decay(), 0.3);
}

TEST(CPraEffects, DelayLineIsKeptWhenTheNewLengthIsZero) {
  CPraEffects fx = Configured();
  fx.SetDelay(10);
  ASSERT_EQ(fx.DelayLineLength(), 440u);
  fx.SetDelay(0);
  EXPECT_EQ(fx.DelayLineLength(), 440u);
  fx.Configure(800);  // below 1 kHz there are no whole values per millisecond
  EXPECT_EQ(fx.DelayLineLength(), 440u);
  fx.SetDelay(2);
  fx.Configure(48000);
  EXPECT_EQ(fx.DelayLineLength(), 96u);
}

TEST(CPraEffects, PhaseShiftCoefficientsAtTheInitialSettings) {
  const CPraEffects fx;
  EXPECT_NEAR(fx.MinimumSweep(), 0.007124, 1e-6);
  EXPECT_NEAR(fx.MaximumSweep(), 0.11398, 1e-5);
  EXPECT_DOUBLE_EQ(fx.MaximumSweep(), 16 * fx.MinimumSweep());
  EXPECT_DOUBLE_EQ(fx.SweepRateFactor(), std::pow(16.0, 2.0 / 44100));
}

// The phase shift written out plainly from its description.
std::vector<int16_t> ReferencePhaseShift(const std::vector<int16_t>& input, double dry, double wet,
                                         double feedback, double rate, double depth,
                                         double base) {
  const double range = std::pow(2.0, depth);
  const double minSweep = std::numbers::pi * base / kRate;
  const double maxSweep = std::numbers::pi * base * range / kRate;
  const double rateFactor = std::pow(range, rate * 2 / kRate);
  double sweep = minSweep, factor = rateFactor;
  double lx[4] = {}, ly[4] = {};
  std::vector<int16_t> out;
  for (int16_t s : input) {
    const double x = s / 32767.0;
    const double coef = (1 - sweep) / (1 + sweep);
    double in = x + feedback * ly[3];
    for (int k = 0; k < 4; ++k) {
      ly[k] = coef * (ly[k] + in) - lx[k];
      lx[k] = in;
      in = ly[k];
    }
    sweep *= factor;
    if (sweep > maxSweep)
      factor = 1 / rateFactor;
    else if (sweep < minSweep)
      factor = rateFactor;
    out.push_back(Clamp16((x * dry + ly[3] * wet) * 32767));
  }
  return out;
}

TEST(CPraEffects, PhaseShiftMatchesAPlainReference) {
  // A short impulse with the initial settings, then a loud signal with other settings long
  // enough for the sweep to turn, processed in uneven blocks.
  std::vector<int16_t> impulse(300, 0);
  impulse[0] = 20000;
  CPraEffects fx = Configured();
  fx.SetPhaseShiftOn(true);
  std::vector<int16_t> got = impulse;
  fx.Process(got.data(), got.size());
  EXPECT_EQ(got, ReferencePhaseShift(impulse, 1, 1, 0.5, 1, 4, 100));
  EXPECT_EQ(got[0], 32767);  // 20000 dry plus the first all-pass output, clamped

  const std::vector<int16_t> loud = Signal(30000, 25000);
  CPraEffects other = Configured();
  other.SetDry(0.3f);
  other.SetWet(-0.7f);
  other.SetFeedback(-0.9f);
  other.SetSweepRate(1.5f);
  other.SetDepth(3.0);
  other.SetBaseFrequency(150);
  other.SetPhaseShiftOn(true);
  got = loud;
  for (size_t at = 0; at < got.size(); at += 777)
    other.Process(got.data() + at, std::min<size_t>(777, got.size() - at));
  EXPECT_EQ(got, ReferencePhaseShift(loud, 0.3f, -0.7f, -0.9f, 1.5f, 3.0, 150));
}

// The equalizer band by band over the whole block, as plainly as it is described.
std::vector<int16_t> ReferenceEqualizer(std::vector<int16_t> v, const int (&gains)[8]) {
  const int third = kRate / 3;
  const double bw = std::log(static_cast<float>(third) * 0.0125f) * 0.25;
  for (int i = 0; i < 8; ++i) {
    const double f = 80.0 * std::pow(static_cast<double>(third / 80), i / 7.0);
    const double A = std::pow(10.0, gains[i] * 0.025);
    const double w = 2 * std::numbers::pi * f / kRate;
    const double sn = std::sin(w), cs = std::cos(w);
    const double alpha = sn * std::sinh(std::log(2.0) / 2 * bw * w / sn);
    const double a0 = 1 + alpha / A;
    const double b0 = (1 + alpha * A) / a0, b1 = -2 * cs / a0, b2 = (1 - alpha * A) / a0;
    const double a1 = -2 * cs / a0, a2 = (1 - alpha / A) / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int16_t& s : v) {
      const double in = s / 32767.0;
      const double y = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = in;
      y2 = y1;
      y1 = y;
      s = y > 1 ? 32767 : y < -1 ? -32768 : static_cast<int16_t>(y * 32767);
    }
  }
  return v;
}

TEST(CPraEffects, EqualizerMatchesBandAfterBandForAnyBlockSize) {
  const int gains[8] = {12, -12, 6, 0, -7, 9, 3, -1};
  const std::vector<int16_t> input = Signal(9000, 20000);
  const std::vector<int16_t> expected = ReferenceEqualizer(input, gains);
  // Blocks shorter than the pipeline, odd sizes and whole capture buffers.
  for (size_t blockSize : {1u, 5u, 29u, 2048u, 9000u}) {
    CPraEffects fx = Configured();
    for (int b = 1; b <= 8; ++b) fx.SetBandGain(b, gains[b - 1]);
    fx.SetEqualizerOn(true);
    std::vector<int16_t> got = input;
    for (size_t at = 0; at < got.size(); at += blockSize)
      fx.Process(got.data() + at, std::min(blockSize, got.size() - at));
    EXPECT_EQ(got, expected) << "blocks of " << blockSize;
  }
}

TEST(CPraEffects, EqualizerWithAllGainsZeroOnlyScalesAndTruncates) {
  std::vector<int16_t> block = Signal(5000, 30000);
  const std::vector<int16_t> input = block;
  CPraEffects fx = Configured();
  fx.SetEqualizerOn(true);
  fx.Process(block.data(), block.size());
  // Each band may lose at most one step toward zero to the truncation.
  for (size_t i = 0; i < block.size(); ++i) {
    EXPECT_LE(std::abs(block[i]), std::abs(input[i])) << i;
    EXPECT_LE(std::abs(input[i]) - std::abs(block[i]), 8) << i;
    if (input[i] != 0 && block[i] != 0) {
      EXPECT_EQ(input[i] > 0, block[i] > 0) << i;
    }
  }
}

TEST(CPraEffects, BandGainAtItsCentreFrequencyMatchesItsSetting) {
  for (int band : {1, 4, 8}) {
    const double f = CPraEffects::BandCentreHz(band, kRate);
    for (int gain : {-12, -6, 6, 12}) {
      CPraEffects fx = Configured();
      fx.SetBandGain(band, gain);
      fx.SetEqualizerOn(true);
      std::vector<int16_t> sine(kRate);
      for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * f * i / kRate));
      std::vector<int16_t> out = sine;
      fx.Process(out.data(), out.size());
      double in2 = 0, out2 = 0;
      for (size_t i = kRate / 2; i < sine.size(); ++i) {  // after the filter has settled
        in2 += static_cast<double>(sine[i]) * sine[i];
        out2 += static_cast<double>(out[i]) * out[i];
      }
      EXPECT_NEAR(10 * std::log10(out2 / in2), gain, 0.2) << "band " << band << " at " << f;
    }
  }
}

TEST(CPraEffects, BandsSpreadOnALogScaleWithTheRateBandwidth) {
  const double expected[8] = {80, 168, 354, 746, 1570, 3305, 6956, 14640};
  for (int b = 1; b <= 8; ++b)
    EXPECT_NEAR(CPraEffects::BandCentreHz(b, kRate), expected[b - 1], 0.5) << b;
  EXPECT_NEAR(CPraEffects::BandwidthOctaves(kRate), 1.3034, 1e-4);
  CPraEffects fx = Configured();
  fx.SetBandGain(0, 5);  // ignored
  fx.SetBandGain(9, 5);  // ignored
  fx.SetBandGain(3, -4);
  EXPECT_EQ(fx.Band(3).GainDb(), -4);
  EXPECT_EQ(fx.Band(3).CentreHz(), CPraEffects::BandCentreHz(3, kRate));
  EXPECT_EQ(fx.BandGain(3), -4);
}

TEST(CPraEffects, DisabledBandIsLeftOut) {
  const int gains[8] = {0, 0, 0, 0, 12, 0, 0, 0};
  CPraEffects fx = Configured();
  fx.SetBandGain(5, 12);
  fx.Band(5).SetEnabled(false);
  fx.SetEqualizerOn(true);
  const std::vector<int16_t> input = Signal(3000, 10000);
  std::vector<int16_t> got = input;
  fx.Process(got.data(), got.size());
  // Seven bands at 0 dB do at most seven truncations; the fifth band at +12 dB would do more.
  const std::vector<int16_t> allEight = ReferenceEqualizer(input, gains);
  EXPECT_NE(got, allEight);
  for (size_t i = 0; i < got.size(); ++i) EXPECT_LE(std::abs(got[i] - input[i]), 7) << i;
}

TEST(CPraEffects, StereoIsOneInterleavedStreamThroughTheWholeChain) {
  // Every stage on over a stereo block equals every stage run one after the other over the
  // same values as a single stream: the echo of 1 ms is 22 frames.
  const std::vector<int16_t> stereo = Signal(4000, 12000);
  auto wholeChain = [&](size_t blockSize) {
    CPraEffects fx = Configured();
    fx.SetDelay(1);
    fx.SetAmplifyOn(true);
    fx.SetEchoOn(true);
    fx.SetPhaseShiftOn(true);
    fx.SetEqualizerOn(true);
    for (int b = 1; b <= 8; ++b) fx.SetBandGain(b, b - 4);
    std::vector<int16_t> got = stereo;
    for (size_t at = 0; at < got.size(); at += blockSize)
      fx.Process(got.data() + at, std::min(blockSize, got.size() - at));
    return got;
  };

  CPraEffects amp = Configured(), echo = Configured(), phase = Configured(), eq = Configured();
  amp.SetAmplifyOn(true);
  echo.SetDelay(1);
  echo.SetEchoOn(true);
  phase.SetPhaseShiftOn(true);
  eq.SetEqualizerOn(true);
  for (int b = 1; b <= 8; ++b) eq.SetBandGain(b, b - 4);
  std::vector<int16_t> staged = stereo;
  for (CPraEffects* stage : {&amp, &echo, &phase, &eq}) stage->Process(staged.data(), staged.size());
  // Blocks shorter than the pipeline that overlaps the phase shift with the bands, odd sizes and
  // the whole block.
  for (size_t blockSize : {1u, 7u, 29u, 4000u}) EXPECT_EQ(wholeChain(blockSize), staged) << blockSize;

  // The echo reaches the left value 22 frames (44 values) later, not the right one.
  CPraEffects echoOnly = Configured();
  echoOnly.SetDelay(1);
  echoOnly.SetDecay(0.5);
  echoOnly.SetEchoOn(true);
  std::vector<int16_t> frames(2 * 23, 0);
  frames[0] = 8000;  // left of frame 0
  echoOnly.Process(frames.data(), frames.size());
  EXPECT_EQ(frames[44], 4000);  // left of frame 22
  EXPECT_EQ(frames[45], 0);
}

}  // namespace
}  // namespace mervo
