#pragma once

#include "core/UniqueFd.h"

#include <atomic>

namespace mervo {

// Tells worker threads to stop and wakes them from any wait: a thread polls WaitFd() beside
// whatever it waits for, and the descriptor turns readable for good once a stop is asked for.
// The owner then joins the threads; nothing is ever ended forcibly.
class StopToken {
 public:
  StopToken();
  StopToken(const StopToken&) = delete;
  StopToken& operator=(const StopToken&) = delete;

  // False when the system had no descriptor to give; a wait on WaitFd() then never wakes early.
  bool Valid() const { return fd_.Valid(); }
  int WaitFd() const { return fd_.Get(); }

  // Safe from any thread, any number of times.
  void RequestStop();
  bool StopRequested() const { return stopped_.load(std::memory_order_acquire); }

 private:
  UniqueFd fd_;
  std::atomic<bool> stopped_{false};
};

}  // namespace mervo
