#include "keyboard/Backends.h"

#include "keyboard/AlsaMidiOut.h"
#include "keyboard/AlsaPcmSink.h"
#include "keyboard/MidiOut.h"
#include "keyboard/VirtualMidiOut.h"
#include "keyboard/WavFileSink.h"

#include <array>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>

namespace mervo {
namespace {

constexpr std::array<std::pair<BackendKind, std::string_view>, 2> kBackendNames{{
    {BackendKind::kAlsa, "alsa"},
    {BackendKind::kVirtual, "virtual"},
}};

constexpr char kSoundDevice[] = "default";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::unique_ptr<SoundSink> MakeSoundSink(std::ostream& report) {
  std::unique_ptr<SoundSink> sink;
  std::string error;
  const BackendKind kind = ChooseBackend(
      "MERVO_AUDIO", std::getenv("MERVO_AUDIO"),
      [&] {
        sink = AlsaPcmSink::Create(kSoundDevice, &error);
        return sink != nullptr;
      },
      report);
  if (kind == BackendKind::kAlsa) {
    if (!sink) sink = AlsaPcmSink::Create(kSoundDevice, &error);
    if (!sink) report << "Klavo: " << error << "; the built-in synthesizer stays silent\n";
    return sink;
  }
  sink.reset();
  const std::string path = Env("MERVO_AUDIO_OUT");
  if (path.empty()) return nullptr;  // the virtual card discards what is played
  sink = WavFileSink::Create(path, &error);
  if (!sink) report << "Klavo: " << error << "\n";
  return sink;
}

}  // namespace

std::string_view BackendName(BackendKind kind) {
  for (const auto& [k, name] : kBackendNames)
    if (k == kind) return name;
  return {};
}

std::optional<BackendKind> BackendByName(std::string_view name) {
  for (const auto& [kind, n] : kBackendNames)
    if (n == name) return kind;
  return std::nullopt;
}

BackendKind ChooseBackend(std::string_view variable, const char* value,
                          const std::function<bool()>& alsaWorks, std::ostream& report) {
  if (value && *value) {
    if (const auto kind = BackendByName(value)) return *kind;
    report << "Klavo: " << variable << "=" << value << " names no backend (alsa, virtual)\n";
  }
  if (alsaWorks()) return BackendKind::kAlsa;
  report << "Klavo: no ALSA device for " << variable << "; using the virtual backend\n";
  return BackendKind::kVirtual;
}

std::unique_ptr<MidiOut> MakeMidiOut(std::ostream& report) {
  std::unique_ptr<AlsaMidiOut> alsa;
  const BackendKind kind = ChooseBackend(
      "MERVO_MIDI", std::getenv("MERVO_MIDI"),
      [&] {
        alsa = std::make_unique<AlsaMidiOut>();
        return alsa->Available();
      },
      report);
  std::unique_ptr<MidiOutBackend> backend;
  if (kind == BackendKind::kAlsa) {
    if (!alsa) alsa = std::make_unique<AlsaMidiOut>();
    if (!alsa->Available()) report << "Klavo: " << alsa->Error() << "\n";
    backend = std::move(alsa);
  } else {
    const std::string log = Env("MERVO_MIDI_LOG");
    auto virtualOut = std::make_unique<VirtualMidiOut>(log);
    if (!log.empty() && !virtualOut->Logging())
      report << "Klavo: cannot write the MIDI log " << log << "\n";
    backend = std::move(virtualOut);
  }
  return std::make_unique<MidiOut>(std::move(backend),
                                   [&report] { return MakeSoundSink(report); });
}

}  // namespace mervo
