/*
 * Maps the configured audio backend to its mixer system: PulseAudio mixers share the process-wide
 * PulseServer, ALSA mixers open cards directly, and any other backend value falls back to the
 * virtual mixer.
 */
#include "platform/mixer/MixerFactory.h"

#include "platform/mixer/alsa/AlsaMixerSystem.h"
#include "platform/mixer/pulse/PulseMixerSystem.h"
#include "platform/pulse/PulseServer.h"
#include "platform/mixer/virtual/VirtualMixerSystem.h"

namespace mervo {

std::unique_ptr<MixerSystem> CreateMixerSystem(AudioBackend backend) {
  if (backend == AudioBackend::kPulse)
    return std::make_unique<PulseMixerSystem>(PulseServer::Shared());
  if (backend == AudioBackend::kAlsa) return std::make_unique<AlsaMixerSystem>();
  return std::make_unique<VirtualMixerSystem>();
}

}  // namespace mervo
