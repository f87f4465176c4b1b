/*
 * Keeps each logged-in user's address and last-heard time in one map under one mutex, so Login,
 * Heard and TakeIdle can be called from several threads.
 */
#include "server/SessionTable.h"

namespace mervo {

void SessionTable::Login(const std::string& user, uint32_t address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // Logging in again replaces the earlier address and restarts the clock.
  sessions_[user] = {address, now};
}

bool SessionTable::Heard(const std::string& user, uint32_t address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const auto found = sessions_.find(user);
  if (found == sessions_.end() || found->second.address != address) return false;
  found->second.lastHeard = now;
  return true;
}

std::vector<SessionTable::Session> SessionTable::TakeIdle(Clock::time_point now,
                                                         Clock::duration idle) {
  std::lock_guard lock(mutex_);
  std::vector<Session> gone;
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    // The limit itself counts as idle: with idle at 90 s, a user last heard at 10 s is taken at
    // now = 100 s.
    if (now - it->second.lastHeard >= idle) {
      gone.push_back({it->first, it->second.address});
      it = sessions_.erase(it);
    } else {
      ++it;
    }
  }
  return gone;
}

}  // namespace mervo
