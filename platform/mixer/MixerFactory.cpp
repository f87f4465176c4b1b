#include "platform/mixer/MixerFactory.h"

#include "platform/mixer/alsa/AlsaMixerSystem.h"
#include "platform/mixer/virtual/VirtualMixerSystem.h"

namespace mervo {

std::unique_ptr<MixerSystem> CreateMixerSystem(AudioBackend backend) {
  if (backend == AudioBackend::kAlsa) return std::make_unique<AlsaMixerSystem>();
  return std::make_unique<VirtualMixerSystem>();
}

}  // namespace mervo
