#pragma once

#include "core/StopToken.h"

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace mervo {

// One worker of the client session. Each start gets a fresh stop token that the body polls in
// every wait (its own sleeps and, through NetSettings::wakeFd, every socket wait), so Stop
// wakes the body and joins it at once; a worker is never ended forcibly. Start and Stop are
// meant for one owning thread; Active may be asked from any.
class SessionThread {
 public:
  using Body = std::function<void(const StopToken& stop)>;

  SessionThread() = default;
  ~SessionThread() { Stop(); }
  SessionThread(const SessionThread&) = delete;
  SessionThread& operator=(const SessionThread&) = delete;

  // Starts `body` unless a thread exists (also one whose body has returned and that was not
  // stopped yet); false when the system could not make the thread.
  bool Start(Body body);
  // True from Start until Stop, even after the body returned.
  bool Exists() const;
  // True while the body runs.
  bool Active() const;
  // Wakes the body, joins it and forgets it. Nothing when no thread exists.
  void Stop();

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<StopToken> stop_;
  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> active_;
};

// Sleeps `duration` unless the stop comes first; true when it was asked to stop.
bool SleepUnlessStopped(const StopToken& stop, std::chrono::milliseconds duration);

}  // namespace mervo
