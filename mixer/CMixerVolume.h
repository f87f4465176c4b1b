#pragma once

#include "platform/mixer/MixerSystem.h"

#include <cstdint>
#include <memory>
#include <string>

namespace mervo {

class Prompts;

// One control of a mixer line, read and written per channel (left, right; a mono line has
// left only). The pages bind volume controls.
class CMixerVolume {
 public:
  CMixerVolume(MixerSystem& mixers, Prompts& prompts) : mixers_(mixers), prompts_(prompts) {}
  CMixerVolume(const CMixerVolume&) = delete;
  CMixerVolume& operator=(const CMixerVolume&) = delete;

  // Binds the control of `controlType` on the line; `sourceType` -1 means the destination line
  // itself. True when a control is bound.
  bool Open(MixerNotifySink* owner, uint32_t destinationType, int64_t sourceType,
            uint32_t controlType);
  // Both outputs -1, then the channel values; 1, or -1 when nothing could be read.
  int GetValues(int64_t* left, int64_t* right);
  bool SetValues(uint32_t left, uint32_t right);
  uint32_t GetMin() const { return minimum_; }
  uint32_t GetMax() const { return maximum_; }
  const std::string& ControlName() const { return controlName_; }
  void Close();

 private:
  MixerSystem& mixers_;
  Prompts& prompts_;
  std::string controlName_;
  uint32_t channels_ = 0;
  uint32_t controlId_ = 0;
  uint32_t minimum_ = 0;
  uint32_t maximum_ = 0;
  std::unique_ptr<MixerDevice> mixer_;
};

// What a volume slider shows of a bound control: its range, ticks every fifteenth of the
// maximum, and the left channel's value (the minimum when it cannot be read).
struct VolumeSliderSetting {
  int64_t minimum = 0;
  int64_t maximum = 0;
  int64_t tickFrequency = 0;
  int64_t position = 0;
};
VolumeSliderSetting BindVolumeSlider(CMixerVolume& volume);

}  // namespace mervo
