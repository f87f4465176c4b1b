#pragma once

#include "core/WavFile.h"
#include "platform/wave/PcmPort.h"
#include "platform/wave/virtual/SignalSource.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace mervo {

// A stream of the virtual sound card. Capture produces the signal source's frames, output hands
// what it is given to an optional WAV writer. Paced, each transfer completes when the sound it
// carries is due in real time, counted from Start, and a card buffer of 100 ms is emulated: a
// program that falls further behind loses the excess, as on an overrun or underrun. Unpaced,
// every transfer completes at once and nothing is lost.
class VirtualPort final : public PcmPort {
 public:
  VirtualPort(const PcmFormat& format, bool paced, std::unique_ptr<SignalSource> source,
              std::unique_ptr<WavWriter> sink);
  ~VirtualPort() override;

  bool Start() override;
  void Stop() override;
  // Paced output is already due when its transfer completes; nothing is held back.
  void Drain() override {}
  long Transfer(uint8_t* data, size_t bytes) override;
  void Interrupt() override;
  uint64_t LostFrames() const override { return lost_.load(std::memory_order_relaxed); }
  int MixerId() const override { return 0; }

 private:
  using Clock = std::chrono::steady_clock;

  const PcmFormat format_;
  const bool paced_;
  std::unique_ptr<SignalSource> source_;
  std::unique_ptr<WavWriter> sink_;
  Clock::time_point started_;
  uint64_t frames_ = 0;  // frames moved, or skipped, since Start
  std::atomic<uint64_t> lost_{0};

  std::mutex mutex_;
  std::condition_variable wake_;
  bool interrupted_ = false;
};

}  // namespace mervo
