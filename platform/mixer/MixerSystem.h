#pragma once

#include "platform/mixer/MixerTypes.h"

#include <memory>
#include <vector>

namespace mervo {

// Told when a control's value changed through this process.
class MixerNotifySink {
 public:
  virtual ~MixerNotifySink() = default;
  virtual void OnMixerControlChange(uint32_t controlId) = 0;
};

// An open mixer: destinations, their numbered source lines and the lines' controls.
class MixerDevice {
 public:
  MixerDevice() = default;
  virtual ~MixerDevice() = default;
  MixerDevice(const MixerDevice&) = delete;
  MixerDevice& operator=(const MixerDevice&) = delete;

  virtual MixerResult GetCaps(MixerCaps* caps) = 0;
  virtual MixerResult GetDestination(uint32_t destination, MixerLine* line) = 0;
  virtual MixerResult GetSource(uint32_t destination, uint32_t source, MixerLine* line) = 0;
  // The first destination of that component type.
  virtual MixerResult GetLineByComponentType(uint32_t componentType, MixerLine* line) = 0;
  virtual MixerResult GetLineControls(uint32_t lineId, std::vector<MixerControl>* controls) = 0;
  virtual MixerResult GetLineControlByType(uint32_t lineId, uint32_t type,
                                           MixerControl* control) = 0;
  // Values of a control, `channels` × items of them, ordered channel by channel and item by item
  // within a channel. `channels` is 1 (the first channel on reading, every channel alike on
  // writing) or the line's channel count.
  virtual MixerResult GetControlDetails(uint32_t controlId, uint32_t channels,
                                        std::vector<uint32_t>* values) = 0;
  virtual MixerResult SetControlDetails(uint32_t controlId, uint32_t channels,
                                        const std::vector<uint32_t>& values) = 0;
};

class MixerSystem {
 public:
  virtual ~MixerSystem() = default;
  virtual uint32_t Count() = 0;
  // `sink` may be null; it must outlive the device.
  virtual MixerResult Open(uint32_t id, MixerNotifySink* sink,
                           std::unique_ptr<MixerDevice>* device) = 0;
};

}  // namespace mervo
