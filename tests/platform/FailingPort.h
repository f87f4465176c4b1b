#pragma once

#include "platform/wave/PcmPort.h"

#include <cstring>

namespace mervo::test {

// A port that moves `goodTransfers` blocks and then fails for good, or fails at its start: a
// sound card unplugged or a server gone in the middle of a take.
class FailingPort final : public PcmPort {
 public:
  FailingPort(int goodTransfers, bool startFails)
      : goodTransfers_(goodTransfers), startFails_(startFails) {}

  bool Start() override { return !startFails_; }
  void Stop() override {}
  void Drain() override {}
  long Transfer(uint8_t* data, size_t bytes) override {
    if (done_ >= goodTransfers_) return -1;
    ++done_;
    std::memset(data, 0x11, bytes);
    return static_cast<long>(bytes);
  }
  void Interrupt() override {}
  uint64_t LostFrames() const override { return 0; }
  int MixerId() const override { return -1; }

 private:
  const int goodTransfers_;
  const bool startFails_;
  int done_ = 0;
};

}  // namespace mervo::test
