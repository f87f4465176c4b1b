#pragma once

#include "platform/mixer/MixerSystem.h"
#include "platform/wave/WaveSystem.h"

#include <cstdint>

namespace mervo {

// The record-line operations both recording engines offer for their current capture device.
// Every call opens the device's mixer afresh and closes it again.
class RecordLineControl {
 public:
  RecordLineControl(WaveSystem& waves, MixerSystem& mixers) : waves_(waves), mixers_(mixers) {}

  void SetDevice(int captureDevice) { device_ = captureDevice; }
  int Device() const { return device_; }

  // Sets the line's volume (-1: its maximum; a value outside the range is ignored), then makes
  // it the recording source.
  void SetRecordLine(int line, int64_t volume);
  // Stores the line's range where asked, makes it the recording source and returns its volume
  // (-1 when the line is not valid).
  int64_t GetRecordLine(int line, int64_t* maximum, int64_t* minimum);
  // The first capture device whose line 0 is valid, or -1.
  int FindRecordDevice();

 private:
  WaveSystem& waves_;
  MixerSystem& mixers_;
  int device_ = -1;
};

}  // namespace mervo
