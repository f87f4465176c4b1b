#pragma once

#include "keyboard/MidiOutBackend.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace klavo {

class SoundSink;
class SynthPlayer;

// The MIDI output the keyboard plays on: one backend, and the built-in synthesizer that sounds
// the mapper's notes when the mapper finds no synthesizer of the system to play them.
class MidiOut {
 public:
  // Makes the built-in synthesizer's sound output; nothing when there is none to be had.
  using SinkFactory = std::function<std::unique_ptr<SoundSink>()>;

  MidiOut(std::unique_ptr<MidiOutBackend> backend, SinkFactory makeSink);
  ~MidiOut();
  MidiOut(const MidiOut&) = delete;
  MidiOut& operator=(const MidiOut&) = delete;

  std::vector<std::string> Devices() const { return backend_->Devices(); }
  int Open(int deviceId);
  int ShortMsg(std::uint32_t message);
  int Close();
  bool BuiltInSynthPlaying() const { return synth_ != nullptr; }

 private:
  std::unique_ptr<MidiOutBackend> backend_;
  SinkFactory makeSink_;
  std::unique_ptr<SynthPlayer> synth_;
};

}  // namespace klavo
