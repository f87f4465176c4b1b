#include "keyboard/MidiMessage.h"
#include "keyboard/SynthPlayer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

namespace klavo {
namespace {

// Modulation wheel at 0 on channel 1: the synthesizer ignores it.
constexpr std::uint32_t kIgnoredControl = 0x0001B0;

// A sound output that holds the player's thread inside Write until the test opens it, so the
// message queue can be filled; it keeps the loudest sample written after the gate opened.
class GateSink final : public SoundSink {
 public:
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
    size_t framesAfterOpen = 0;
    int lastBlockPeak = 0;
  };
  explicit GateSink(Shared& shared) : s_(shared) {}

  bool Write(const std::int16_t* samples, std::size_t frames) override {
    std::unique_lock lock(s_.mutex);
    s_.entered = true;
    s_.changed.notify_all();
    s_.changed.wait(lock, [&] { return s_.open; });
    int peak = 0;
    for (size_t i = 0; i < frames; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
    s_.lastBlockPeak = peak;
    s_.framesAfterOpen += frames;
    s_.changed.notify_all();
    return true;
  }

 private:
  Shared& s_;
};

// A lost note-on is a silent key; a lost note-off is a note that never ends. With the queue full,
// a note-on is dropped but a note-off waits for room.
TEST(SynthPlayer, ANoteOffIsNeverDroppedWhenTheQueueIsFull) {
  GateSink::Shared shared;
  SynthPlayer player(std::make_unique<GateSink>(shared));
  {
    std::unique_lock lock(shared.mutex);
    shared.changed.wait(lock, [&] { return shared.entered; });
  }
  ASSERT_TRUE(player.Send(NoteOnMessage(0, 60, 127)));
  int accepted = 1;
  while (player.Send(kIgnoredControl) && accepted < 10000) ++accepted;
  EXPECT_EQ(accepted, 256);
  EXPECT_FALSE(player.Send(NoteOnMessage(0, 64, 127)));

  auto noteOff = std::async(std::launch::async, [&] { return player.Send(NoteOffMessage(0, 60)); });
  {
    std::lock_guard lock(shared.mutex);
    shared.open = true;
  }
  shared.changed.notify_all();
  EXPECT_TRUE(noteOff.get());
  // The note ends: a second of sound after the note-off was taken, the output is silent. The
  // second is counted from then, not from the opening: the unpaced player may have rendered
  // a second already before a loaded machine ran the sending thread.
  std::unique_lock lock(shared.mutex);
  const size_t taken = shared.framesAfterOpen;
  shared.changed.wait(lock, [&] { return shared.framesAfterOpen > taken + 44100; });
  EXPECT_EQ(shared.lastBlockPeak, 0);
}

}  // namespace
}  // namespace klavo
