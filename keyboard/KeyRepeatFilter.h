#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace klavo {

// Turns the key events the window system delivers into one stroke per key: a press when the key
// goes down, a release when it comes up, nothing while it is held. X11 repeats a held key as a
// release and a press with one time stamp; Qt marks the pair as a repeat only when it finds the
// press already queued behind the release, which it often does not (for instance once another
// held key was let go). So a release is held back for kSettle: a press of the same key with the
// same time stamp cancels it, anything else lets it stand.
class KeyRepeatFilter {
 public:
  using Clock = std::chrono::steady_clock;
  // The pair's press follows its release at once; this only has to cover the time it takes to
  // reach the program.
  static constexpr std::chrono::milliseconds kSettle{25};

  struct Stroke {
    int key;
    bool down;
  };

  // What a press of `key` at `stamp` (the window system's time stamp) means, releases of other
  // keys that now stand first.
  std::vector<Stroke> Press(int key, uint64_t stamp, bool markedRepeat, Clock::time_point now);
  // A release is never carried out at once; Settle gives it once no repeat came.
  void Release(int key, uint64_t stamp, bool markedRepeat, Clock::time_point now);
  // The releases held back for at least kSettle by `now`.
  std::vector<Stroke> Settle(Clock::time_point now);
  // The releases still held back, all of them at once (the window closes).
  std::vector<Stroke> SettleAll();
  bool Pending() const { return !pending_.empty(); }
  // When the oldest held-back release stands; only while Pending().
  Clock::time_point NextSettle() const;

 private:
  struct HeldRelease {
    int key;
    uint64_t stamp;
    Clock::time_point at;
  };
  std::vector<HeldRelease> pending_;
};

}  // namespace klavo
