#include "platform/AudioBackend.h"

#include "platform/alsa/AlsaCards.h"

namespace mervo {
namespace {

constexpr BackendName<AudioBackend> kBackends[] = {
    {AudioBackend::kAlsa, "alsa"},
    {AudioBackend::kVirtual, "virtual"},
};

}  // namespace

std::string_view AudioBackendName(AudioBackend backend) {
  return NameOfBackend<AudioBackend>(kBackends, backend);
}

BackendChoice<AudioBackend> ChooseAudioBackend(std::string_view requested, bool hasSoundCard) {
  return ChooseBackend<AudioBackend>("MERVO_AUDIO", requested, kBackends,
                                     [&](AudioBackend) { return hasSoundCard; });
}

BackendChoice<AudioBackend> ChooseAudioBackendFromEnvironment() {
  const std::string requested = EnvironmentValue("MERVO_AUDIO");
  // Probing the cards only when nothing usable was asked for keeps an explicit choice cheap.
  return ChooseBackend<AudioBackend>("MERVO_AUDIO", requested, kBackends,
                                     [](AudioBackend) { return !AlsaCards().empty(); });
}

}  // namespace mervo
