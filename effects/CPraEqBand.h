#pragma once

#include <cstdint>

namespace mervo {

// Coefficients of a second-order filter, already divided by a0.
struct BiquadCoefficients {
  double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// The last two inputs and outputs of a second-order filter, as real numbers (±1 full scale).
struct BiquadHistory {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// One equalizer band: its settings, coefficients and history. The effect chain runs the bands
// (several at once, see BandPipeline.h); a band that is not enabled is left out.
class CPraEqBand {
 public:
  enum class FilterType : int32_t { kPeaking = 3 };

  // A new band has all coefficients 0, so it outputs silence until it is designed.
  CPraEqBand() = default;

  // Peaking filter of the Audio EQ Cookbook (Robert Bristow-Johnson) with the bandwidth in
  // octaves; clears the history.
  void DesignPeaking(int32_t sampleRate, double gainDb, double centreHz, double bandwidthOctaves);

  const BiquadCoefficients& Coefficients() const { return coefficients_; }
  BiquadHistory& History() { return history_; }
  const BiquadHistory& History() const { return history_; }

  bool Enabled() const { return enabled_ != 0; }
  void SetEnabled(bool on) { enabled_ = on ? 1 : 0; }

  FilterType Type() const { return type_; }
  int32_t SampleRate() const { return sampleRate_; }
  double GainDb() const { return gainDb_; }
  double CentreHz() const { return centreHz_; }
  double BandwidthOctaves() const { return bandwidthOctaves_; }

 private:
  BiquadCoefficients coefficients_;
  BiquadHistory history_;
  int32_t sampleRate_ = 0;
  FilterType type_ = FilterType::kPeaking;
  double gainDb_ = 0, centreHz_ = 0, bandwidthOctaves_ = 0;
  int32_t enabled_ = 1;
};

}  // namespace mervo
