#pragma once

#include <cstddef>
#include <cstdint>

namespace mervo {

// One open PCM stream of a backend. Start, Stop and Transfer are called only by the device's
// own thread; Interrupt and LostFrames from any thread.
class PcmPort {
 public:
  virtual ~PcmPort() = default;

  virtual bool Start() = 0;
  // Stops at once; what the stream holds is dropped.
  virtual void Stop() = 0;
  // Output: plays out what the stream holds, then stops. A done notice means the buffer went to
  // the stream, so closing drains rather than cuts off the end of a take.
  virtual void Drain() = 0;
  // Moves up to `bytes` bytes (whole frames) between the stream and `data`. Waits until some can
  // move or Interrupt() is called. Returns the bytes moved (0 when interrupted), or -1 after a
  // failure the stream cannot recover from.
  virtual long Transfer(uint8_t* data, size_t bytes) = 0;
  virtual void Interrupt() = 0;
  // Frames lost to overruns and underruns so far.
  virtual uint64_t LostFrames() const = 0;
  // The mixer that belongs to the stream's card, -1 when none.
  virtual int MixerId() const = 0;
};

}  // namespace mervo
