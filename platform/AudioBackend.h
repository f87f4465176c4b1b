#pragma once

#include "core/BackendChoice.h"

#include <string>
#include <string_view>

namespace mervo {

// The sound backends, in order of preference; the names are what MERVO_AUDIO holds.
enum class AudioBackend { kPulse, kAlsa, kVirtual };

std::string_view AudioBackendName(AudioBackend backend);

// The family's rule (BackendChoice.h) for MERVO_AUDIO = `requested`: the sound server works
// when one answers, ALSA when the machine has a sound card.
BackendChoice<AudioBackend> ChooseAudioBackend(std::string_view requested, bool serverAnswers,
                                               bool hasSoundCard);

// ChooseAudioBackend with MERVO_AUDIO, the sound server and the machine's cards.
BackendChoice<AudioBackend> ChooseAudioBackendFromEnvironment();

}  // namespace mervo
