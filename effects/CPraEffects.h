#pragma once

#include "effects/CPraEqBand.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mervo {

// The effect chain of the professional recording: amplify, echo, phase shift and an eight-band
// equalizer, run in place over captured 16-bit values just before they are written. It does
// not know the channel count: a stereo block is one interleaved stream, so the echo delay and
// the filters treat left and right values as consecutive samples.
//
// Not thread-safe: the owner configures and processes from one thread. Processing never
// allocates; only the delay and decay setters and Configure remake the delay line.
class CPraEffects {
 public:
  static constexpr int kBandCount = 8;
  static constexpr float kMaxDecay = 0.9f;
  static constexpr int32_t kInitialSampleRateHz = 44100;

  CPraEffects();

  // Runs the stages that are on over `count` values, in the order amplify, echo, phase shift,
  // equalizer bands 1 to 8.
  void Process(int16_t* samples, size_t count);

  // Stores the rate and recomputes everything that depends on it. Run before every take.
  void Configure(int32_t sampleRate);

  void SetGain(int32_t gainDb) { gainDb_ = gainDb; }
  void SetDelay(int32_t delayMs);
  // Values above 0.9 are stored as the single-precision 0.9.
  void SetDecay(double decay);
  void SetDry(double dry);
  void SetWet(double wet);
  void SetFeedback(double feedback);
  void SetSweepRate(double sweepRate);
  void SetDepth(double octaves);
  void SetBaseFrequency(double hz);
  // `band` is 1 … 8; other numbers are ignored.
  void SetBandGain(int band, int32_t gainDb);

  void SetAmplifyOn(bool on) { amplifyOn_ = on; }
  void SetEchoOn(bool on) { echoOn_ = on; }
  void SetPhaseShiftOn(bool on) { phaseShiftOn_ = on; }
  void SetEqualizerOn(bool on) { equalizerOn_ = on; }

  int32_t Gain() const { return gainDb_; }
  int32_t SampleRate() const { return sampleRate_; }
  int32_t Delay() const { return delayMs_; }
  size_t DelayLineLength() const { return delayLine_.size(); }
  double Decay() const { return decay_; }
  double DecaySetting() const { return decaySetting_; }
  double MinimumSweep() const { return minSweep_; }
  double MaximumSweep() const { return maxSweep_; }
  double SweepRateFactor() const { return sweepRateFactor_; }
  double Dry() const { return dry_; }
  double Wet() const { return wet_; }
  double Feedback() const { return feedback_; }
  double SweepRate() const { return sweepRate_; }
  double Depth() const { return depth_; }
  double BaseFrequency() const { return baseHz_; }
  // `band` is 1 … 8.
  int32_t BandGain(int band) const { return bandGains_[band - 1]; }
  const CPraEqBand& Band(int band) const { return bands_[band - 1]; }
  CPraEqBand& Band(int band) { return bands_[band - 1]; }

  // The centre frequency of band 1 … 8 at a sample rate.
  static double BandCentreHz(int band, int32_t sampleRate);
  // The bandwidth in octaves every band gets at a sample rate.
  static double BandwidthOctaves(int32_t sampleRate);

 private:
  void RemakeDelayLine();
  void RecomputePhaseShift();
  void RedesignBands();

  void Amplify(int16_t* samples, size_t count) const;
  void Echo(int16_t* samples, size_t count);
  // The two filtering stages run together; either may be off.
  void PhaseShiftAndEqualize(int16_t* samples, size_t count);

  int32_t gainDb_ = 3;
  int32_t sampleRate_ = kInitialSampleRateHz;
  std::vector<int16_t> delayLine_;
  double decay_ = 0.4f;
  size_t echoPosition_ = 0;
  int32_t delayMs_ = 100;
  double decaySetting_ = 0.4f;

  // All-pass stage inputs lx1 … lx4 and outputs ly1 … ly4.
  std::array<double, 4> lx_{};
  std::array<double, 4> ly_{};
  double minSweep_ = 0;
  double maxSweep_ = 0;
  double sweep_ = 0;
  double sweepRateFactor_ = 0;
  double sweepFactor_ = 0;
  double dry_ = 1.0;
  double wet_ = 1.0;
  double feedback_ = 0.5;
  double sweepRate_ = 1.0;
  double depth_ = 4.0;
  double baseHz_ = 100.0;

  std::array<int32_t, kBandCount> bandGains_{};
  std::array<CPraEqBand, kBandCount> bands_;

  bool amplifyOn_ = false;
  bool echoOn_ = false;
  bool phaseShiftOn_ = false;
  bool equalizerOn_ = false;
};

}  // namespace mervo
