#pragma once

#include "core/BackendChoice.h"

#include <string>
#include <string_view>

namespace mervo {

// The sound backends, in order of preference; the names are what MERVO_AUDIO holds.
enum class AudioBackend { kAlsa, kVirtual };

std::string_view AudioBackendName(AudioBackend backend);

// The family's rule (BackendChoice.h) for MERVO_AUDIO = `requested`: ALSA works when the
// machine has a sound card.
BackendChoice<AudioBackend> ChooseAudioBackend(std::string_view requested, bool hasSoundCard);

// ChooseAudioBackend with MERVO_AUDIO and the machine's cards.
BackendChoice<AudioBackend> ChooseAudioBackendFromEnvironment();

}  // namespace mervo
