#include "core/WavFile.h"
#include "keyboard/MidiMessage.h"
#include "keyboard/PianoSynth.h"

#include "support/TempDir.h"
#include "WavReading.h"

#include <gtest/gtest.h>

#include <cmath>

namespace klavo {
namespace {

constexpr int kRate = PianoSynth::kSampleRateHz;

std::vector<std::int16_t> Render(PianoSynth& synth, double seconds) {
  std::vector<std::int16_t> out(static_cast<size_t>(seconds * kRate));
  synth.Render(out.data(), out.size());
  return out;
}

TEST(PianoSynth, NotesRenderedToAWavFileHaveTheirPitchAndDieAway) {
  mervo::test::TempDir tmp("klavo-synth");
  const std::string path = tmp.File("notes.wav");
  PianoSynth synth;
  mervo::WavWriter wav;
  ASSERT_TRUE(wav.Open(path, mervo::PcmFormat{1, kRate, 16}));
  size_t frames = 0;
  auto play = [&](double seconds) {
    const auto block = Render(synth, seconds);
    ASSERT_TRUE(wav.Write(block.data(), block.size() * sizeof block[0]));
    frames += block.size();
  };
  synth.HandleMessage(NoteOnMessage(0, 69, 100));
  play(0.5);
  synth.HandleMessage(NoteOffMessage(0, 69));
  play(0.7);
  synth.HandleMessage(NoteOnMessage(3, 57, 100));
  play(0.5);
  synth.HandleMessage(NoteOnMessage(3, 57, 0));  // velocity 0 releases too
  play(0.7);
  ASSERT_TRUE(wav.Finalize());

  const test::WavSound sound = test::ReadWav(path);
  ASSERT_TRUE(sound.valid);
  EXPECT_EQ(sound.sampleRateHz, kRate);
  EXPECT_EQ(sound.channels, 1);
  ASSERT_EQ(sound.samples.size(), frames);
  const auto at = [](double seconds) { return static_cast<size_t>(seconds * kRate); };
  const std::vector<std::int16_t> a(sound.samples.begin() + at(0.05), sound.samples.begin() + at(0.5));
  EXPECT_NEAR(test::StrongestFrequencyHz(a, kRate, 50, 5000), 440.0, 4.4);
  const std::vector<std::int16_t> a3(sound.samples.begin() + at(1.25), sound.samples.begin() + at(1.7));
  EXPECT_NEAR(test::StrongestFrequencyHz(a3, kRate, 50, 5000), 220.0, 2.2);

  // Loud while held, fading right after the release, and silent a little later.
  EXPECT_GT(test::Peak(sound.samples, at(0.1), at(0.5)), 3000);
  EXPECT_LT(test::Peak(sound.samples, at(0.6), at(0.65)),
            test::Peak(sound.samples, at(0.45), at(0.5)) / 4);
  EXPECT_EQ(test::Peak(sound.samples, at(0.9), at(1.2)), 0);
  EXPECT_EQ(test::Peak(sound.samples, at(2.1), at(2.4)), 0);
  EXPECT_EQ(synth.ActiveVoices(), 0);
}

TEST(PianoSynth, StartsQuicklyAndFollowsVelocity) {
  auto peakOf = [](int velocity) {
    PianoSynth synth;
    synth.HandleMessage(NoteOnMessage(0, 60, velocity));
    const auto out = Render(synth, 0.2);
    const int peak = test::Peak(out, 0, out.size());
    // Heard within the first 128-frame block, and at full strength within 10 ms.
    EXPECT_GT(test::Peak(out, 0, 128), peak / 4) << velocity;
    EXPECT_GT(test::Peak(out, 0, kRate / 100), peak * 8 / 10) << velocity;
    return peak;
  };
  const int loud = peakOf(127), soft = peakOf(40);
  EXPECT_GT(soft, 0);
  EXPECT_GT(loud, 4 * soft);
}

TEST(PianoSynth, HeldNotesSoundTogetherAndEndOneByOne) {
  PianoSynth synth;
  for (int note : {60, 64, 67}) synth.HandleMessage(NoteOnMessage(0, note, 127));
  synth.HandleMessage(NoteOnMessage(1, 60, 127));  // same note, other channel: its own voice
  synth.HandleMessage(NoteOnMessage(0, 60, 127));  // restruck: no extra voice
  synth.HandleMessage(0x0540C0);                   // a program change means nothing here
  const auto chord = Render(synth, 0.3);
  EXPECT_EQ(synth.ActiveVoices(), 4);
  EXPECT_LT(test::Peak(chord, 0, chord.size()), 32767);  // limited, not clipped flat
  synth.HandleMessage(NoteOffMessage(0, 64));
  Render(synth, 0.5);
  EXPECT_EQ(synth.ActiveVoices(), 3);

  // More notes than voices: the newest always sounds.
  for (int note = 20; note < 20 + PianoSynth::kMaxVoices + 5; ++note)
    synth.HandleMessage(NoteOnMessage(0, note, 100));
  EXPECT_EQ(synth.ActiveVoices(), PianoSynth::kMaxVoices);
  synth.HandleMessage(NoteOffMessage(0, 20 + PianoSynth::kMaxVoices + 4));
  Render(synth, 0.5);
  EXPECT_EQ(synth.ActiveVoices(), PianoSynth::kMaxVoices - 1);
}


double EnergyDb(const std::vector<std::int16_t>& out, double fromSeconds) {
  const size_t from = static_cast<size_t>(fromSeconds * kRate);
  double sum = 1e-9;
  for (size_t i = from; i < from + kRate / 20; ++i) sum += double(out[i]) * out[i];
  return 10.0 * std::log10(sum);
}

// A piano note dies away while its key is still down; an organ's would hold its level. The
// fall is quick at first and slows, and low notes last longer than high ones.
TEST(PianoSynth, AHeldNoteFadesQuicklyAtFirstThenSlowly) {
  auto heldFor = [](int note, double seconds) {
    PianoSynth synth;
    synth.HandleMessage(NoteOnMessage(0, note, 100));
    return Render(synth, seconds);
  };
  const auto c4 = heldFor(60, 4.1);
  const double start = EnergyDb(c4, 0.05), second = EnergyDb(c4, 1.0),
               later = EnergyDb(c4, 2.5), end = EnergyDb(c4, 4.0);
  EXPECT_LT(EnergyDb(c4, 0.5), start - 8.0);  // the strike's loudness goes at once
  EXPECT_LT(later, second - 3.0);
  EXPECT_LT(end, later);
  EXPECT_GT(end, start - 50.0);  // still heard while held
  // dB per second: the first second falls at least twice as fast as the three after it.
  EXPECT_GT((start - second) / 0.95, 2.0 * (second - end) / 3.0);
  const auto c6 = heldFor(84, 1.1);
  EXPECT_LT(EnergyDb(c6, 1.0) - EnergyDb(c6, 0.05), second - start);
}

}  // namespace
}  // namespace klavo
