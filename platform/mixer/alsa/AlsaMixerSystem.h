#pragma once

#include "platform/alsa/AlsaCards.h"
#include "platform/mixer/MixerSystem.h"

#include <vector>

namespace mervo {

// One mixer per sound card, over the card's simple-mixer elements (see MapAlsaMixer).
class AlsaMixerSystem final : public MixerSystem {
 public:
  AlsaMixerSystem() : cards_(AlsaCards()) {}

  uint32_t Count() override { return static_cast<uint32_t>(cards_.size()); }
  MixerResult Open(uint32_t id, MixerNotifySink* sink,
                   std::unique_ptr<MixerDevice>* device) override;

 private:
  std::vector<AlsaCard> cards_;
};

}  // namespace mervo
