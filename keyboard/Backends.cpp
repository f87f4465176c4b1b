/*
 * Chooses Klavo's MIDI and sound backends from environment variables. ChooseBackend applies the
 * shared rule with a probe that tries ALSA, and MakeSoundSink and MakeMidiOut keep whatever the
 * probe built so it is not built twice. With the virtual backend, MIDI goes to a VirtualMidiOut
 * that may log, and sound goes to a WAV file or nowhere.
 */
#include "keyboard/Backends.h"

#include "keyboard/AlsaMidiOut.h"
#include "keyboard/AlsaPcmSink.h"
#include "keyboard/MidiOut.h"
#include "keyboard/VirtualMidiOut.h"
#include "keyboard/WavFileSink.h"

#include <ostream>
#include <string>
#include <utility>

namespace klavo {
namespace {

// Names as the environment variables hold them, in order of preference.
constexpr mervo::BackendName<BackendKind> kBackends[] = {
    {BackendKind::kAlsa, "alsa"},
    {BackendKind::kVirtual, "virtual"},
};

constexpr char kSoundDevice[] = "default";

std::unique_ptr<SoundSink> MakeSoundSink(std::ostream& report) {
  std::unique_ptr<SoundSink> sink;
  std::string error;
  // The probe opens the device; a sink it made is kept for use below.
  const BackendKind kind = ChooseBackend(
      "MERVO_AUDIO", mervo::EnvironmentValue("MERVO_AUDIO"),
      [&] {
        sink = AlsaPcmSink::Create(kSoundDevice, &error);
        return sink != nullptr;
      },
      report);
  if (kind == BackendKind::kAlsa) {
    // Built here only when the probe did not run.
    if (!sink) sink = AlsaPcmSink::Create(kSoundDevice, &error);
    if (!sink) report << "Klavo: " << error << "; the built-in synthesizer stays silent\n";
    return sink;
  }
  // A sink the probe opened is closed when the virtual backend is chosen.
  sink.reset();
  const std::string path = mervo::EnvironmentValue("MERVO_AUDIO_OUT");
  // A null sink leaves the mapper's built-in synthesizer unmade.
  if (path.empty()) return nullptr;  // the virtual card discards what is played
  sink = WavFileSink::Create(path, &error);
  if (!sink) report << "Klavo: " << error << "\n";
  return sink;
}

}  // namespace

BackendKind ChooseBackend(std::string_view variable, std::string_view value,
                          const std::function<bool()>& alsaWorks, std::ostream& report) {
  const mervo::BackendChoice<BackendKind> choice = mervo::ChooseBackend<BackendKind>(
      variable, value, kBackends, [&](BackendKind) { return alsaWorks(); });
  if (!choice.report.empty()) report << "Klavo: " << choice.report << "\n";
  return choice.kind;
}

std::unique_ptr<MidiOut> MakeMidiOut(std::ostream& report) {
  std::unique_ptr<AlsaMidiOut> alsa;
  const BackendKind kind = ChooseBackend(
      "MERVO_MIDI", mervo::EnvironmentValue("MERVO_MIDI"),
      [&] {
        alsa = std::make_unique<AlsaMidiOut>();
        return alsa->Available();
      },
      report);
  std::unique_ptr<MidiOutBackend> backend;
  if (kind == BackendKind::kAlsa) {
    if (!alsa) alsa = std::make_unique<AlsaMidiOut>();
    // An unavailable ALSA output is still used; every Open then answers kMidiNoDriver.
    if (!alsa->Available()) report << "Klavo: " << alsa->Error() << "\n";
    backend = std::move(alsa);
  } else {
    const std::string log = mervo::EnvironmentValue("MERVO_MIDI_LOG");
    auto virtualOut = std::make_unique<VirtualMidiOut>(log);
    if (!log.empty() && !virtualOut->Logging())
      report << "Klavo: cannot write the MIDI log " << log << "\n";
    backend = std::move(virtualOut);
  }
  // The factory holds `report` by reference and runs at each mapper Open, so `report` must outlive
  // the returned MidiOut.
  return std::make_unique<MidiOut>(std::move(backend),
                                   [&report] { return MakeSoundSink(report); });
}

}  // namespace klavo
