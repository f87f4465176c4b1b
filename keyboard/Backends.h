#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string_view>

namespace mervo {

class MidiOut;

// The device families' backends, by the names the environment variables hold.
enum class BackendKind { kAlsa, kVirtual };

std::string_view BackendName(BackendKind kind);
std::optional<BackendKind> BackendByName(std::string_view name);

// An explicit choice (`value` of the environment variable `variable`, null when unset) wins;
// otherwise ALSA when `alsaWorks()` says so, else the virtual backend. Falling back and names
// that mean nothing are reported on `report`.
BackendKind ChooseBackend(std::string_view variable, const char* value,
                          const std::function<bool()>& alsaWorks, std::ostream& report);

// Klavo's MIDI output as the environment asks: MERVO_MIDI and MERVO_MIDI_LOG for the MIDI
// backend, MERVO_AUDIO and MERVO_AUDIO_OUT for the built-in synthesizer's sound.
std::unique_ptr<MidiOut> MakeMidiOut(std::ostream& report);

}  // namespace mervo
