#pragma once

#include "platform/mixer/MixerModel.h"

namespace mervo {

// The virtual sound card's mixer (id 0): the speakers with their Wave and Microphone lines, and
// the recording lines Microphone, Line In and Stereo Mix behind a three-item input selector.
// Its values are the process's: every device opened on it sees what another one wrote.
class VirtualMixerSystem final : public MixerSystem {
 public:
  static constexpr uint32_t kVolumeMax = 65535;

  uint32_t Count() override { return 1; }
  MixerResult Open(uint32_t id, MixerNotifySink* sink,
                   std::unique_ptr<MixerDevice>* device) override;

  // The lines and controls, numbered.
  static MixerModel Model();
};

}  // namespace mervo
