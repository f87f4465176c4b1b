#include "keyboard/KeyRepeatFilter.h"

#include <algorithm>

namespace klavo {

std::vector<KeyRepeatFilter::Stroke> KeyRepeatFilter::Press(int key, uint64_t stamp,
                                                             bool markedRepeat,
                                                             Clock::time_point now) {
  // The second half of a repeat cancels its release however late it is handled: the time stamps
  // tell, not the clock.
  const auto held = std::find_if(pending_.begin(), pending_.end(),
                                 [key](const HeldRelease& r) { return r.key == key; });
  if (held != pending_.end() && (markedRepeat || held->stamp == stamp)) {
    pending_.erase(held);
    return Settle(now);
  }
  std::vector<Stroke> strokes = Settle(now);
  // A real release of this key, then a new stroke of it.
  const auto released = std::find_if(pending_.begin(), pending_.end(),
                                     [key](const HeldRelease& r) { return r.key == key; });
  if (released != pending_.end()) {
    strokes.push_back({key, false});
    pending_.erase(released);
  }
  if (!markedRepeat) strokes.push_back({key, true});
  return strokes;
}

void KeyRepeatFilter::Release(int key, uint64_t stamp, bool markedRepeat, Clock::time_point now) {
  // Qt found the press of the pair: it follows, marked too, and the key stays down.
  if (markedRepeat) return;
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                [key](const HeldRelease& r) { return r.key == key; }),
                 pending_.end());
  pending_.push_back({key, stamp, now});
}

std::vector<KeyRepeatFilter::Stroke> KeyRepeatFilter::Settle(Clock::time_point now) {
  std::vector<Stroke> strokes;
  auto standing = [&](const HeldRelease& r) { return now - r.at >= kSettle; };
  for (const HeldRelease& r : pending_)
    if (standing(r)) strokes.push_back({r.key, false});
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(), standing), pending_.end());
  return strokes;
}

std::vector<KeyRepeatFilter::Stroke> KeyRepeatFilter::SettleAll() {
  std::vector<Stroke> strokes;
  for (const HeldRelease& r : pending_) strokes.push_back({r.key, false});
  pending_.clear();
  return strokes;
}

KeyRepeatFilter::Clock::time_point KeyRepeatFilter::NextSettle() const {
  Clock::time_point first = Clock::time_point::max();
  for (const HeldRelease& r : pending_) first = std::min(first, r.at);
  return first + kSettle;
}

}  // namespace klavo
