/*
 * Maps each sound backend to the name MERVO_AUDIO uses for it and picks one through the shared
 * ChooseBackend rule, either from facts the caller gives or by probing the sound server and the
 * cards.
 */
#include "platform/AudioBackend.h"

#include "platform/alsa/AlsaCards.h"
#include "platform/pulse/PulseServer.h"

namespace mervo {
namespace {

constexpr BackendName<AudioBackend> kBackends[] = {
    {AudioBackend::kPulse, "pulse"},
    {AudioBackend::kAlsa, "alsa"},
    {AudioBackend::kVirtual, "virtual"},
};

}  // namespace

std::string_view AudioBackendName(AudioBackend backend) {
  return NameOfBackend<AudioBackend>(kBackends, backend);
}

BackendChoice<AudioBackend> ChooseAudioBackend(std::string_view requested, bool serverAnswers,
                                               bool hasSoundCard) {
  return ChooseBackend<AudioBackend>("MERVO_AUDIO", requested, kBackends, [&](AudioBackend kind) {
    // The availability test: kPulse is usable when a sound server answers, and every other kind,
    // the virtual one included, when the machine has a sound card.
    return kind == AudioBackend::kPulse ? serverAnswers : hasSoundCard;
  });
}

BackendChoice<AudioBackend> ChooseAudioBackendFromEnvironment() {
  const std::string requested = EnvironmentValue("MERVO_AUDIO");
  // Probing only when nothing usable was asked for keeps an explicit choice cheap.
  return ChooseBackend<AudioBackend>("MERVO_AUDIO", requested, kBackends, [](AudioBackend kind) {
    return kind == AudioBackend::kPulse ? PulseServer::Answers() : !AlsaCards().empty();
  });
}

}  // namespace mervo
