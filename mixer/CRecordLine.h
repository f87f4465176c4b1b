#pragma once

#include "platform/mixer/MixerSystem.h"
#include "platform/wave/WaveSystem.h"

#include <cstdint>
#include <memory>

namespace mervo {

// One source line of a capture device's recording destination. Made, used and dropped within
// one operation: it opens the device's mixer when made and closes it when destroyed.
class CRecordLine {
 public:
  CRecordLine(WaveSystem& waves, MixerSystem& mixers, int source, int captureDevice);
  virtual ~CRecordLine() = default;
  CRecordLine(const CRecordLine&) = delete;
  CRecordLine& operator=(const CRecordLine&) = delete;

  // The line exists and has an enabled volume control.
  virtual bool IsValid() const { return valid_; }
  // Makes this line the recording source.
  virtual void SelectAsSource();
  virtual int64_t GetSteps() const { return valid_ ? steps_ : -1; }
  virtual int64_t GetMin() const { return valid_ ? minimum_ : -1; }
  virtual int64_t GetMax() const { return valid_ ? maximum_ : -1; }
  // The first channel's volume; -1 when not valid or unreadable.
  virtual int64_t GetVolume();
  // Writes `value` to every channel when it lies in the range; otherwise nothing.
  virtual void SetVolume(int64_t value);

 private:
  bool Initialise(int source);

  int captureDevice_;
  bool opened_ = false;
  bool initialised_ = false;
  bool valid_ = false;
  int mixerId_ = -1;
  std::unique_ptr<MixerDevice> mixer_;
  uint32_t lineId_ = 0;
  uint32_t volumeControlId_ = 0;
  uint32_t channels_ = 0;
  uint32_t sourcePlusOne_ = 0;
  int64_t minimum_ = -1;
  int64_t maximum_ = -1;
  int64_t steps_ = 0;
};

// The format the recording lines probe a capture device with: a device that cannot capture it
// has, for the mixer, no lines.
inline constexpr PcmFormat kRecordLineProbeFormat{2, 22050, 16};

// The mixer id of capture device `device`, found by opening it briefly in the probe format;
// -1 when it cannot be opened or has no mixer.
int CaptureMixerId(WaveSystem& waves, int device);

}  // namespace mervo
