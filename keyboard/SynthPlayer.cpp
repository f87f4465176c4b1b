#include "keyboard/SynthPlayer.h"

#include <array>

namespace klavo {

SynthPlayer::SynthPlayer(std::unique_ptr<SoundSink> sink)
    : sink_(std::move(sink)), thread_([this] { Run(); }) {}

SynthPlayer::~SynthPlayer() {
  // The sink's Write returns within one block, so the thread sees the flag promptly.
  stop_.store(true, std::memory_order_release);
  thread_.join();
}

bool SynthPlayer::Send(std::uint32_t message) { return queue_.Push(message); }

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
