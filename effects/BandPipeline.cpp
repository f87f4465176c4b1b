/*
 * Copies one band's coefficients and filter history into a lane of BandLanes, and writes the
 * history alone back after a pipeline run.
 */
#include "effects/BandPipeline.h"

namespace mervo {

void BandLanes::Load(int lane, const CPraEqBand& band) {
  const BiquadCoefficients& c = band.Coefficients();
  const BiquadHistory& h = band.History();
  b0[lane] = c.b0;
  b1[lane] = c.b1;
  b2[lane] = c.b2;
  a1[lane] = c.a1;
  a2[lane] = c.a2;
  x1[lane] = h.x1;
  x2[lane] = h.x2;
  y1[lane] = h.y1;
  y2[lane] = h.y2;
}

void BandLanes::Store(int lane, CPraEqBand& band) const {
  band.History() = {x1[lane], x2[lane], y1[lane], y2[lane]};
}

}  // namespace mervo
