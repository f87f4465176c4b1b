#include "platform/AudioBackend.h"

#include "platform/AlsaCards.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace mervo {
namespace {

constexpr std::array<std::pair<AudioBackend, std::string_view>, 2> kNames{{
    {AudioBackend::kAlsa, "alsa"},
    {AudioBackend::kVirtual, "virtual"},
}};

}  // namespace

std::string_view AudioBackendName(AudioBackend backend) {
  for (const auto& [value, name] : kNames)
    if (value == backend) return name;
  return {};
}

std::optional<AudioBackend> AudioBackendByName(std::string_view name) {
  for (const auto& [value, known] : kNames)
    if (known == name) return value;
  return std::nullopt;
}

AudioBackend ChooseAudioBackend(std::string_view requested, bool hasSoundCard,
                                std::string* report) {
  const AudioBackend preferred = hasSoundCard ? AudioBackend::kAlsa : AudioBackend::kVirtual;
  if (requested.empty()) {
    if (!hasSoundCard && report) *report = "no sound card found: using the virtual sound card";
    return preferred;
  }
  if (auto chosen = AudioBackendByName(requested)) return *chosen;
  if (report)
    *report = "MERVO_AUDIO=" + std::string(requested) + " is not a sound backend (alsa, virtual): using " +
              std::string(AudioBackendName(preferred));
  return preferred;
}

AudioBackend ChooseAudioBackendFromEnvironment(std::string* report) {
  const char* requested = std::getenv("MERVO_AUDIO");
  return ChooseAudioBackend(requested ? requested : "", !AlsaCards().empty(), report);
}

}  // namespace mervo
