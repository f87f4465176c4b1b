#pragma once

namespace mervo {

// A page that can hold running work (recording, playing, a camera preview). Before the main
// window shows another mode it asks the user about each such page that is working.
class WorkingPage {
 public:
  virtual ~WorkingPage() = default;
  virtual bool IsWorking() const = 0;
  // Stops the work and puts the page back in its idle state; harmless when idle.
  virtual void StopWork() = 0;
};

}  // namespace mervo
