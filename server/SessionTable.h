#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace mervo {

// Who is logged in and from where. The protocol names the user in every request without any
// proof, so a request counts only when it comes from the address the user logged in from.
class SessionTable {
 public:
  using Clock = std::chrono::steady_clock;

  struct Session {
    std::string user;
    uint32_t address = 0;  // network order
  };

  void Login(const std::string& user, uint32_t address, Clock::time_point now);
  // Notes that the user was heard; false when the user is not logged in from `address`.
  bool Heard(const std::string& user, uint32_t address, Clock::time_point now);
  // Removes and returns the sessions not heard from for `idle` or longer.
  std::vector<Session> TakeIdle(Clock::time_point now, Clock::duration idle);

 private:
  struct Entry {
    uint32_t address = 0;
    Clock::time_point lastHeard;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> sessions_;
};

}  // namespace mervo
