#pragma once

#include "effects/SampleConversion.h"

#include <cstdint>

namespace mervo {

// The phase shift (four all-pass stages with an exponential sweep) with its state copied into
// locals for one block, so that its recurrence stays in registers. The owner copies the history
// and the sweep back afterwards.
struct PhaseShiftRun {
  double lx1, lx2, lx3, lx4;  // stage inputs
  double ly1, ly2, ly3, ly4;  // stage outputs
  double sweep, sweepFactor;
  double rising, falling;  // the sweep rate factor and its inverse
  double minSweep, maxSweep, dry, wet, feedback;

  int16_t Filter(int16_t sample) {
    const double x = SampleToReal(sample);
    const double coef = (1.0 - sweep) / (1.0 + sweep);
    const double in = x + feedback * ly4;
    ly1 = coef * (ly1 + in) - lx1;
    lx1 = in;
    ly2 = coef * (ly2 + ly1) - lx2;
    lx2 = ly1;
    ly3 = coef * (ly3 + ly2) - lx3;
    lx3 = ly2;
    ly4 = coef * (ly4 + ly3) - lx4;
    lx4 = ly3;
    sweep *= sweepFactor;
    if (sweep > maxSweep)
      sweepFactor = falling;
    else if (sweep < minSweep)
      sweepFactor = rising;
    return SaturateToSample((x * dry + ly4 * wet) * 32767.0);
  }
};

// Stands in for the phase shift when it is off.
struct PassThrough {
  int16_t Filter(int16_t sample) const { return sample; }
};

}  // namespace mervo
