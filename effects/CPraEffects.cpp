#include "effects/CPraEffects.h"

#include "effects/BandPipeline.h"
#include "effects/PhaseShiftRun.h"
#include "effects/SampleConversion.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace mervo {
namespace {

constexpr double kLowestBandHz = 80.0;

template <typename Source>
using BandRun = void (*)(Source&, BandLanes&, int16_t*, size_t);

// Indexed by the number of enabled bands less one.
template <typename Source, int... kIndex>
constexpr std::array<BandRun<Source>, sizeof...(kIndex)> MakeBandRuns(
    std::integer_sequence<int, kIndex...>) {
  return {&RunBandPipeline<kIndex + 1, Source>...};
}

template <typename Source>
void RunBands(Source& source, BandLanes& lanes, int used, int16_t* samples, size_t count) {
  static constexpr auto kRuns =
      MakeBandRuns<Source>(std::make_integer_sequence<int, BandLanes::kLanes>{});
  kRuns[used - 1](source, lanes, samples, count);
}

}  // namespace

CPraEffects::CPraEffects() {
  // The delay line stays empty until the owner configures the chain; the coefficients are
  // ready at once for the initial rate.
  RecomputePhaseShift();
  RedesignBands();
}

void CPraEffects::Configure(int32_t sampleRate) {
  sampleRate_ = sampleRate;
  RemakeDelayLine();
  RecomputePhaseShift();
  RedesignBands();
}

void CPraEffects::SetDelay(int32_t delayMs) {
  delayMs_ = delayMs;
  RemakeDelayLine();
}

void CPraEffects::SetDecay(double decay) {
  decaySetting_ = decay > 0.9 ? static_cast<double>(kMaxDecay) : decay;
  RemakeDelayLine();
}

void CPraEffects::SetDry(double dry) {
  dry_ = dry;
  RecomputePhaseShift();
}

void CPraEffects::SetWet(double wet) {
  wet_ = wet;
  RecomputePhaseShift();
}

void CPraEffects::SetFeedback(double feedback) {
  feedback_ = feedback;
  RecomputePhaseShift();
}

void CPraEffects::SetSweepRate(double sweepRate) {
  sweepRate_ = sweepRate;
  RecomputePhaseShift();
}

void CPraEffects::SetDepth(double octaves) {
  depth_ = octaves;
  RecomputePhaseShift();
}

void CPraEffects::SetBaseFrequency(double hz) {
  baseHz_ = hz;
  RecomputePhaseShift();
}

void CPraEffects::SetBandGain(int band, int32_t gainDb) {
  if (band < 1 || band > kBandCount) return;
  bandGains_[band - 1] = gainDb;
  RedesignBands();
}

void CPraEffects::RemakeDelayLine() {
  // Whole milliseconds of whole kilohertz: 44 values per millisecond at 44100 Hz.
  const int64_t length = static_cast<int64_t>(sampleRate_ / 1000) * delayMs_;
  if (length <= 0) return;
  delayLine_.assign(static_cast<size_t>(length), 0);
  echoPosition_ = 0;
  decay_ = decaySetting_;
}

void CPraEffects::RecomputePhaseShift() {
  if (sampleRate_ <= 0) return;
  const double range = std::pow(2.0, depth_);
  minSweep_ = std::numbers::pi * baseHz_ / sampleRate_;
  maxSweep_ = std::numbers::pi * baseHz_ * range / sampleRate_;
  sweepRateFactor_ = std::pow(range, sweepRate_ * 2.0 / sampleRate_);
  sweep_ = minSweep_;
  sweepFactor_ = sweepRateFactor_;
}

double CPraEffects::BandwidthOctaves(int32_t sampleRate) {
  // The product and its natural logarithm are both taken in single precision (std::log of a
  // float is the float overload); only the logarithm is widened before the quarter. The stored
  // takes were made this way, and an independent reference computing it so agrees with the
  // chain's output sample for sample, where a double logarithm does not.
  const float span = static_cast<float>(sampleRate / 3) * 0.0125f;
  const float logSpan = std::log(span);
  return static_cast<double>(logSpan) * 0.25;
}

double CPraEffects::BandCentreHz(int band, int32_t sampleRate) {
  // The eight bands lie evenly on a log scale from 80 Hz up to 80 × r Hz, r = ⌊⌊R / 3⌋ / 80⌋
  // (14640 Hz at 44100 Hz), so that bands about 1.3 octaves wide cover what a singer hears.
  const int ratio = sampleRate / 3 / 80;
  return kLowestBandHz * std::pow(static_cast<double>(ratio),
                                  static_cast<double>(band - 1) / (kBandCount - 1));
}

void CPraEffects::RedesignBands() {
  if (sampleRate_ <= 0) return;
  const double bandwidth = BandwidthOctaves(sampleRate_);
  for (int band = 1; band <= kBandCount; ++band)
    bands_[band - 1].DesignPeaking(sampleRate_, bandGains_[band - 1],
                                   BandCentreHz(band, sampleRate_), bandwidth);
}

void CPraEffects::Process(int16_t* samples, size_t count) {
  if (amplifyOn_) Amplify(samples, count);
  if (echoOn_) Echo(samples, count);
  if (phaseShiftOn_ || equalizerOn_) PhaseShiftAndEqualize(samples, count);
}

void CPraEffects::Amplify(int16_t* samples, size_t count) const {
  const double factor = std::pow(10.0, gainDb_ * 0.05);
  for (size_t i = 0; i < count; ++i) samples[i] = SaturateToSample(factor * samples[i]);
}

void CPraEffects::Echo(int16_t* samples, size_t count) {
  if (delayLine_.empty()) return;
  int16_t* const line = delayLine_.data();
  const size_t length = delayLine_.size();
  const double decay = decay_;
  size_t position = echoPosition_;
  for (size_t i = 0; i < count; ++i) {
    // Saturated rather than wrapped: a wrap flips a loud value's sign and cracks.
    const int32_t sum = std::clamp<int32_t>(samples[i] + line[position], -32768, 32767);
    samples[i] = static_cast<int16_t>(sum);
    line[position] = SaturateToSample(sum * decay);
    if (++position == length) position = 0;
  }
  echoPosition_ = position;
}

void CPraEffects::PhaseShiftAndEqualize(int16_t* samples, size_t count) {
  PhaseShiftRun phase{lx_[0],     lx_[1],      lx_[2],           lx_[3],
                      ly_[0],     ly_[1],      ly_[2],           ly_[3],
                      sweep_,     sweepFactor_, sweepRateFactor_, 1.0 / sweepRateFactor_,
                      minSweep_,  maxSweep_,   dry_,             wet_,
                      feedback_};
  BandLanes lanes;
  std::array<int, kBandCount> bandOfLane{};
  int used = 0;
  if (equalizerOn_) {
    for (int b = 0; b < kBandCount; ++b) {
      if (!bands_[b].Enabled()) continue;
      lanes.Load(used, bands_[b]);
      bandOfLane[used++] = b;
    }
  }

  if (used == 0) {
    if (phaseShiftOn_)
      for (size_t i = 0; i < count; ++i) samples[i] = phase.Filter(samples[i]);
  } else if (phaseShiftOn_) {
    RunBands(phase, lanes, used, samples, count);
  } else {
    PassThrough none;
    RunBands(none, lanes, used, samples, count);
  }

  if (phaseShiftOn_) {
    lx_ = {phase.lx1, phase.lx2, phase.lx3, phase.lx4};
    ly_ = {phase.ly1, phase.ly2, phase.ly3, phase.ly4};
    sweep_ = phase.sweep;
    sweepFactor_ = phase.sweepFactor;
  }
  for (int lane = 0; lane < used; ++lane) lanes.Store(lane, bands_[bandOfLane[lane]]);
}

}  // namespace mervo
