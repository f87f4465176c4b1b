/*
 * Runs one body on a std::thread with a fresh StopToken for each start, and provides the
 * interruptible sleep that bodies use between their steps.
 */
#include "net/session/SessionThread.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <system_error>

namespace mervo {

bool SessionThread::Start(Body body) {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return true;
  stop_ = std::make_unique<StopToken>();
  // Shared with the thread, so the thread can clear the flag even after Stop has dropped active_.
  auto active = std::make_shared<std::atomic<bool>>(true);
  try {
    // The body gets a raw pointer to the token, and Stop keeps the token alive until the join
    // returns.
    thread_ = std::thread([body = std::move(body), stop = stop_.get(), active] {
      body(*stop);
      active->store(false);
    });
  } catch (const std::system_error&) {
    // Thread creation failed: the new token is dropped and the running-thread state is left unset.
    stop_.reset();
    return false;
  }
  active_ = std::move(active);
  return true;
}

bool SessionThread::Exists() const {
  std::lock_guard lock(mutex_);
  return thread_.joinable();
}

bool SessionThread::Active() const {
  std::lock_guard lock(mutex_);
  return thread_.joinable() && active_->load();
}

void SessionThread::Stop() {
  std::thread thread;
  std::unique_ptr<StopToken> stop;
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    stop_->RequestStop();
    thread = std::move(thread_);
    // Moving these into locals lets the token outlive the join below.
    stop = std::move(stop_);
    active_.reset();
  }
  // Joined outside the lock: the body may ask Active or Exists on its way out.
  thread.join();
}

bool SleepUnlessStopped(const StopToken& stop, std::chrono::milliseconds duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  for (;;) {
    if (stop.StopRequested()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wake{stop.WaitFd(), POLLIN, 0};
    // Without a descriptor the sleep runs in short steps so that the flag is still seen.
    const int step = stop.Valid() ? static_cast<int>(left.count())
                                  : static_cast<int>(std::min<long>(left.count(), 10));
    // An interrupted poll just loops again; any other poll failure ends the sleep and reports
    // whether a stop was asked.
    if (::poll(&wake, stop.Valid() ? 1 : 0, step) < 0 && errno != EINTR) return stop.StopRequested();
  }
}

}  // namespace mervo
