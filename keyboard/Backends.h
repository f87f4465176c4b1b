#pragma once

#include "core/BackendChoice.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string_view>

namespace klavo {

class MidiOut;

// The backends of Klavo's two device families (MIDI and sound), in order of preference, by the
// names the environment variables hold.
enum class BackendKind { kAlsa, kVirtual };

// The shared rule (core/BackendChoice.h) for `variable` = `value` (empty when unset): ALSA when
// `alsaWorks()` says so, else the virtual backend. What the rule reports goes to `report`.
BackendKind ChooseBackend(std::string_view variable, std::string_view value,
                          const std::function<bool()>& alsaWorks, std::ostream& report);

// Klavo's MIDI output as the environment asks: MERVO_MIDI and MERVO_MIDI_LOG for the MIDI
// backend, MERVO_AUDIO and MERVO_AUDIO_OUT for the built-in synthesizer's sound.
std::unique_ptr<MidiOut> MakeMidiOut(std::ostream& report);

}  // namespace klavo
