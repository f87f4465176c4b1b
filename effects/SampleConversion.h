#pragma once

#include <cstdint>

namespace mervo {

// A sample as a real number: x / 32767, so that full scale is about ±1.
inline double SampleToReal(int16_t x) { return x / 32767.0; }

// A real result back to a sample: saturates outside −32768 … 32767, otherwise truncates toward
// zero. NaN comes out as −32768 rather than as whatever the conversion instruction makes of it.
inline int16_t SaturateToSample(double r) {
  r = r > -32768.0 ? r : -32768.0;
  r = r < 32767.0 ? r : 32767.0;
  return static_cast<int16_t>(r);
}

}  // namespace mervo
