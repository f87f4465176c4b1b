#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mervo {

// The sound backends; the names are what MERVO_AUDIO holds.
enum class AudioBackend { kAlsa, kVirtual };

std::string_view AudioBackendName(AudioBackend backend);
std::optional<AudioBackend> AudioBackendByName(std::string_view name);

// An explicit choice (`requested`, the value of MERVO_AUDIO; empty for none) wins; otherwise
// ALSA when the machine has a sound card, the virtual card when not. `report` says what was
// chosen and why whenever that is not plainly what was asked for.
AudioBackend ChooseAudioBackend(std::string_view requested, bool hasSoundCard,
                                std::string* report);

// ChooseAudioBackend with MERVO_AUDIO and the machine's cards.
AudioBackend ChooseAudioBackendFromEnvironment(std::string* report);

}  // namespace mervo
