#include "keyboard/MessageQueue.h"
#include "keyboard/MidiMessage.h"
#include "keyboard/PianoSynth.h"
#include "keyboard/SynthPlayer.h"

#include <benchmark/benchmark.h>

#include <array>

namespace klavo {
namespace {

// The synthesis path of one key press: the message crosses the queue to the sound thread, which
// takes it before its next block and renders that block with the note in it. With `voices`
// notes already sounding. A block lasts 2.9 ms; this must take a small part of that.
void BM_KeyPressToSoundBlock(benchmark::State& state) {
  const int held = static_cast<int>(state.range(0));
  PianoSynth synth;
  MessageQueue<256> queue;
  for (int i = 0; i < held; ++i) synth.HandleMessage(NoteOnMessage(0, 30 + i, 100));
  std::array<std::int16_t, SynthPlayer::kBlockFrames> block;
  for (auto _ : state) {
    queue.Push(NoteOnMessage(1, 90, 127));
    std::uint32_t message;
    while (queue.Pop(message)) synth.HandleMessage(message);
    synth.Render(block.data(), block.size());
    benchmark::DoNotOptimize(block.data());
    synth.HandleMessage(NoteOffMessage(1, 90));
  }
  state.counters["block_ms"] = 1000.0 * SynthPlayer::kBlockFrames / PianoSynth::kSampleRateHz;
  state.counters["voices"] = synth.ActiveVoices();
}
BENCHMARK(BM_KeyPressToSoundBlock)->Arg(0)->Arg(8)->Arg(PianoSynth::kMaxVoices - 1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace klavo
