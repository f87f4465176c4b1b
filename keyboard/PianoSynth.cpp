#include "keyboard/PianoSynth.h"

#include <algorithm>
#include <cmath>

namespace klavo {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Relative loudness of the partials; the fundamental stays the strongest.
constexpr std::array<double, PianoSynth::kPartials> kPartialGain{1.0, 0.42, 0.22, 0.12, 0.07,
                                                                 0.04};
// How much the partials of a string are stretched above whole multiples.
constexpr double kInharmonicity = 0.0002;
// The times middle C's fundamental takes to fade by 60 dB while held: the loud first sound,
// then the quiet sound that lingers. Higher notes and partials fade faster, as on a piano.
constexpr double kPromptSeconds = 1.6;
constexpr double kAfterSeconds = 9.0;
// How much of a partial's loudness is in the lingering part.
constexpr double kAfterShare = 0.18;
// Middle C, the note the fade times above are for.
constexpr double kMiddleCHz = 261.63;

// The per-sample factor that fades by 60 dB in `seconds`.
double FadeFactor(double seconds) {
  return std::pow(10.0, -3.0 / (seconds * PianoSynth::kSampleRateHz));
}
// Below this envelope level a released voice is inaudible and is freed.
constexpr double kSilenceLevel = 1e-4;
// One voice at full velocity peaks well below full scale, so chords rarely reach the limiter.
constexpr double kVoiceGain = 0.22;

double NoteFrequencyHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

}  // namespace

PianoSynth::PianoSynth()
    : attackStep_(1000.0 / (kAttackMs * kSampleRateHz)),
      // The fade reaches -60 dB after kReleaseMs.
      releaseFactor_(std::pow(10.0, -3.0 / (kReleaseMs / 1000.0 * kSampleRateHz))) {}

void PianoSynth::HandleMessage(std::uint32_t message) {
  const int status = static_cast<int>(message & 0xF0);
  const int channel = static_cast<int>(message & 0x0F);
  const int note = static_cast<int>((message >> 8) & 0x7F);
  const int velocity = static_cast<int>((message >> 16) & 0x7F);
  if (status == 0x90 && velocity > 0)
    NoteOn(channel, note, velocity);
  else if (status == 0x80 || status == 0x90)
    NoteOff(channel, note);
}

PianoSynth::Voice& PianoSynth::FreeVoice() {
  for (Voice& v : voices_)
    if (!v.active) return v;
  // All busy: the oldest released voice goes first, else the oldest of all.
  auto older = [](const Voice& a, const Voice& b) {
    if (a.released != b.released) return a.released;
    return a.started < b.started;
  };
  return *std::min_element(voices_.begin(), voices_.end(), older);
}

void PianoSynth::NoteOn(int channel, int note, int velocity) {
  // A repeated key restrikes its own voice instead of piling up copies.
  Voice* voice = nullptr;
  for (Voice& v : voices_)
    if (v.active && v.channel == channel && v.note == note) voice = &v;
  const bool restrike = voice != nullptr;
  if (!voice) voice = &FreeVoice();
  Voice& v = *voice;
  const double loud = velocity / 127.0;
  v.active = true;
  v.released = false;
  v.channel = channel;
  v.note = note;
  v.started = counter_++;
  v.level = kVoiceGain * (0.05 + 0.95 * loud * loud);
  // A restruck voice goes on from where its wave and envelope are, without a click.
  if (!restrike) v.envelope = 0;
  const double f0 = NoteFrequencyHz(note);
  const double nyquist = kSampleRateHz / 2.0;
  for (int k = 0; k < kPartials; ++k) {
    const double n = k + 1.0;
    const double f = n * f0 * std::sqrt(1.0 + kInharmonicity * n * n);
    const double w = 2.0 * kPi * f / kSampleRateHz;
    if (!restrike) {
      v.sin[k] = 0;
      v.cos[k] = 1;
    }
    v.stepSin[k] = std::sin(w);
    v.stepCos[k] = std::cos(w);
    // Soft keys sound darker: upper partials grow with velocity.
    const double bright = std::pow(0.35 + 0.65 * loud, k);
    const double gain = f < nyquist ? kPartialGain[k] * bright : 0.0;
    // A restruck voice starts its fade afresh from the new strike's loudness.
    v.promptGain[k] = gain * (1.0 - kAfterShare);
    v.afterGain[k] = gain * kAfterShare;
    const double shorter = std::pow(kMiddleCHz / f, 0.5) / (1.0 + 0.3 * k);
    v.promptDecay[k] = FadeFactor(kPromptSeconds * shorter);
    v.afterDecay[k] = FadeFactor(kAfterSeconds * shorter);
  }
}

void PianoSynth::NoteOff(int channel, int note) {
  for (Voice& v : voices_)
    if (v.active && !v.released && v.channel == channel && v.note == note) v.released = true;
}

void PianoSynth::Render(std::int16_t* out, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) {
    double mix = 0;
    for (Voice& v : voices_) {
      if (!v.active) continue;
      if (v.released) {
        v.envelope *= releaseFactor_;
        if (v.envelope < kSilenceLevel) {
          v.active = false;
          continue;
        }
      } else if (v.envelope < 1.0) {
        v.envelope = std::min(1.0, v.envelope + attackStep_);
      }
      double sum = 0;
      for (int k = 0; k < kPartials; ++k) {
        sum += (v.promptGain[k] + v.afterGain[k]) * v.sin[k];
        // Rotating the phasor keeps each partial exact without a sine call per sample.
        const double s = v.sin[k] * v.stepCos[k] + v.cos[k] * v.stepSin[k];
        v.cos[k] = v.cos[k] * v.stepCos[k] - v.sin[k] * v.stepSin[k];
        v.sin[k] = s;
        v.promptGain[k] *= v.promptDecay[k];
        v.afterGain[k] *= v.afterDecay[k];
      }
      mix += v.level * v.envelope * sum;
    }
    // A gentle limiter: transparent at normal levels, no hard clipping for big chords.
    out[i] = static_cast<std::int16_t>(std::lround(std::tanh(mix) * 32767.0));
  }
}

int PianoSynth::ActiveVoices() const {
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

}  // namespace klavo
