#pragma once

#include <cstdint>

namespace mervo {

// The professional page's setters the effect panels call: each compares the value with the
// page's last one, ignores an equal value and otherwise stores it and passes it to the effect
// chain. Values come as the panels compute them: whole numbers, or single-precision products.
class PraEffectSettings {
 public:
  virtual void SetGain(int32_t gainDb) = 0;
  virtual void SetDelay(int32_t delayMs) = 0;
  virtual void SetDecay(float decay) = 0;
  virtual void SetDry(float dry) = 0;
  virtual void SetWet(float wet) = 0;
  virtual void SetFeedback(float feedback) = 0;
  virtual void SetSweepRate(float sweepRate) = 0;
  virtual void SetDepth(float octaves) = 0;
  virtual void SetBaseFrequency(float hz) = 0;
  // `band` 1 … 8; other bands are ignored.
  virtual void SetBandGain(int band, int32_t gainDb) = 0;

 protected:
  ~PraEffectSettings() = default;
};

}  // namespace mervo
