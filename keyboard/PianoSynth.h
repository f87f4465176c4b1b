#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace klavo {

// A small polyphonic synthesizer with a piano-like tone: a few slightly stretched partials that
// fade in two stages at their own rates, even while the key is held, a short attack, a short release and velocity-sensitive loudness and
// brightness. It understands note-on and note-off on every channel (note-on with velocity 0
// releases, as MIDI has it) and ignores every other message. Not thread-safe: one thread feeds
// it messages and renders.
class PianoSynth {
 public:
  static constexpr int kSampleRateHz = 44100;
  static constexpr int kMaxVoices = 32;
  static constexpr int kPartials = 6;
  static constexpr double kAttackMs = 4.0;
  static constexpr double kReleaseMs = 90.0;

  PianoSynth();

  void HandleMessage(std::uint32_t message);
  // Mono 16-bit samples, mixed from every sounding voice; silence when none sounds.
  void Render(std::int16_t* out, std::size_t frames);
  int ActiveVoices() const;

 private:
  struct Voice {
    bool active = false;
    bool released = false;
    int channel = 0;
    int note = 0;
    std::uint64_t started = 0;  // for stealing the oldest voice
    double level = 0;           // velocity loudness
    double envelope = 0;        // attack ramp, then release fade
    // Each partial fades in two stages, as a struck string does: a loud part that dies within
    // about a second and a quiet one that lingers while the key is held.
    std::array<double, kPartials> sin{}, cos{}, stepSin{}, stepCos{};
    std::array<double, kPartials> promptGain{}, promptDecay{}, afterGain{}, afterDecay{};
  };

  void NoteOn(int channel, int note, int velocity);
  void NoteOff(int channel, int note);
  Voice& FreeVoice();

  std::array<Voice, kMaxVoices> voices_;
  std::uint64_t counter_ = 0;
  double attackStep_;
  double releaseFactor_;
};

}  // namespace klavo
