#pragma once

#include "platform/AudioBackend.h"
#include "platform/wave/WaveSystem.h"

#include <memory>
#include <string>

namespace mervo {

// The wave devices of `backend`; the virtual card is set up from MERVO_AUDIO_IN,
// MERVO_AUDIO_OUT and MERVO_AUDIO_FAST.
std::unique_ptr<WaveSystem> CreateWaveSystem(AudioBackend backend);

}  // namespace mervo
