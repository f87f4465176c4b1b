/*
 * Designs one equalizer band as a peaking second-order filter: it stores the settings, derives
 * coefficients already divided by a0 from gain, centre and bandwidth, and clears the history.
 */
#include "effects/CPraEqBand.h"

#include <cmath>
#include <numbers>

namespace mervo {

void CPraEqBand::DesignPeaking(int32_t sampleRate, double gainDb, double centreHz,
                               double bandwidthOctaves) {
  sampleRate_ = sampleRate;
  type_ = FilterType::kPeaking;
  gainDb_ = gainDb;
  centreHz_ = centreHz;
  bandwidthOctaves_ = bandwidthOctaves;

  // Half the decibels over 20, so 0 dB gives a = 1, b0 = 1 and b2 = a2: a flat band.
  const double a = std::pow(10.0, gainDb * 0.025);
  const double omega = 2.0 * std::numbers::pi * centreHz / sampleRate;
  const double sn = std::sin(omega);
  const double cs = std::cos(omega);
  const double alpha = sn * std::sinh(std::numbers::ln2 / 2.0 * bandwidthOctaves * omega / sn);

  const double a0 = 1.0 + alpha / a;
  coefficients_.b0 = (1.0 + alpha * a) / a0;
  coefficients_.b1 = (-2.0 * cs) / a0;
  coefficients_.b2 = (1.0 - alpha * a) / a0;
  coefficients_.a1 = (-2.0 * cs) / a0;
  coefficients_.a2 = (1.0 - alpha / a) / a0;
  history_ = {};
}

}  // namespace mervo
