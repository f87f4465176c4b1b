#pragma once

#include "keyboard/MessageQueue.h"
#include "keyboard/PianoSynth.h"
#include "keyboard/SoundSink.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace klavo {

// Plays the built-in synthesizer: a thread of its own renders short blocks into the sound sink,
// taking the messages the window sends before each block.
class SynthPlayer {
 public:
  // 128 frames are 2.9 ms at 44100 Hz: a message waits at most that long to reach the sound.
  static constexpr std::size_t kBlockFrames = 128;
  static constexpr std::chrono::microseconds kFullQueueRetry{500};

  explicit SynthPlayer(std::unique_ptr<SoundSink> sink);
  // Wakes the thread and joins it; the sink is closed after the block in hand.
  ~SynthPlayer();
  SynthPlayer(const SynthPlayer&) = delete;
  SynthPlayer& operator=(const SynthPlayer&) = delete;

  // From one thread only (the window's). A message that does not end a note is lost when the
  // queue is full (false); a note-off waits for room, since losing it would leave the note
  // sounding for ever. False only once the player stopped.
  bool Send(std::uint32_t message);
  // False once the sink failed; the player is then silent.
  bool Running() const { return !failed_.load(std::memory_order_acquire); }

 private:
  void Run();

  std::unique_ptr<SoundSink> sink_;
  PianoSynth synth_;
  MessageQueue<256> queue_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> failed_{false};
  std::thread thread_;
};

}  // namespace klavo
