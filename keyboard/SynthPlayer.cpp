#include "keyboard/SynthPlayer.h"

#include "keyboard/MidiMessage.h"

#include <array>

namespace klavo {

SynthPlayer::SynthPlayer(std::unique_ptr<SoundSink> sink)
    : sink_(std::move(sink)), thread_([this] { Run(); }) {}

SynthPlayer::~SynthPlayer() {
  // The sink's Write returns within one block, so the thread sees the flag promptly.
  stop_.store(true, std::memory_order_release);
  thread_.join();
}

bool SynthPlayer::Send(std::uint32_t message) {
  if (queue_.Push(message)) return true;
  if (!EndsANote(message)) return false;
  // The sound thread empties the queue before every block, so room comes within one block,
  // unless the sink failed and nothing sounds any more.
  while (Running()) {
    std::this_thread::sleep_for(kFullQueueRetry);
    if (queue_.Push(message)) return true;
  }
  return false;
}

void SynthPlayer::Run() {
  std::array<std::int16_t, kBlockFrames> block;
  while (!stop_.load(std::memory_order_acquire)) {
    std::uint32_t message;
    while (queue_.Pop(message)) synth_.HandleMessage(message);
    synth_.Render(block.data(), block.size());
    if (!sink_->Write(block.data(), block.size())) {
      failed_.store(true, std::memory_order_release);
      return;
    }
  }
}

}  // namespace klavo
