/*
 * Chooses the wave devices for a backend: Pulse over the process's shared server connection (null
 * when no server answers), ALSA on its own, and otherwise the virtual card set up from environment
 * variables.
 */
#include "platform/wave/WaveFactory.h"

#include "platform/pulse/PulseServer.h"
#include "platform/wave/alsa/AlsaWaveSystem.h"
#include "platform/wave/pulse/PulseWaveSystem.h"
#include "platform/wave/virtual/VirtualWaveSystem.h"

#include <cstdlib>

namespace mervo {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::unique_ptr<WaveSystem> CreateWaveSystem(AudioBackend backend) {
  if (backend == AudioBackend::kPulse)
    return std::make_unique<PulseWaveSystem>(PulseServer::Shared());
  if (backend == AudioBackend::kAlsa) return std::make_unique<AlsaWaveSystem>();
  // An unset variable reads as empty here, so only a MERVO_AUDIO_FAST of exactly "1" makes the
  // third setting false.
  return std::make_unique<VirtualWaveSystem>(VirtualWaveConfig{
      Env("MERVO_AUDIO_IN"), Env("MERVO_AUDIO_OUT"), Env("MERVO_AUDIO_FAST") != "1"});
}

}  // namespace mervo
