#pragma once

#include "core/WavFile.h"
#include "platform/pulse/PulseServer.h"
#include "platform/wave/PcmPort.h"
#include "platform/wave/WaveTypes.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct pa_stream;

namespace mervo {

// One stream on the sound server. The stream exists from Start to Stop: capture connects to the
// source selected at that moment, so a new recording line counts from the next start. Small
// fragments keep capture close to real time; the server holds up to two seconds of capture for
// a late program before it drops any. Transfer waits on the connection's lock and wakes on the
// stream's callbacks, Interrupt, or the connection's failure (then it returns -1).
class PulsePcmPort final : public PcmPort {
 public:
  // Fragment of capture and the latency asked of output.
  static constexpr uint32_t kCaptureFragmentMs = 10;
  static constexpr uint32_t kCaptureBufferMs = 2000;
  static constexpr uint32_t kOutputLatencyMs = 60;

  // `device`: for output the sink's name, empty for the default sink; ignored for capture.
  static WaveResult Open(std::shared_ptr<PulseServer> server, bool capture,
                         const PcmFormat& format, const std::string& device,
                         std::unique_ptr<PulsePcmPort>* port);
  ~PulsePcmPort() override;

  bool Start() override;
  void Stop() override;
  void Drain() override;
  long Transfer(uint8_t* data, size_t bytes) override;
  void Interrupt() override;
  uint64_t LostFrames() const override { return lost_.load(std::memory_order_relaxed); }
  int MixerId() const override { return 0; }

 private:
  PulsePcmPort(std::shared_ptr<PulseServer> server, bool capture, const PcmFormat& format,
               std::string device);
  // With the lock held.
  void Disconnect();
  bool StreamWorks() const;
  long Read(uint8_t* data, size_t bytes);
  long Write(const uint8_t* data, size_t bytes);

  std::shared_ptr<PulseServer> server_;
  const bool capture_;
  const PcmFormat format_;
  const std::string device_;
  pa_stream* stream_ = nullptr;
  // Capture: a fragment copied out of the stream and how much of it has been handed out. It is
  // copied and dropped at once: libpulse cannot end a lost connection while a fragment is held.
  std::vector<uint8_t> fragment_;
  size_t fragmentUsed_ = 0;
  bool interrupted_ = false;
  // Output: when the stream last ran dry; the gap until the next write is what was lost.
  bool starved_ = false;
  std::chrono::steady_clock::time_point starvedSince_;
  std::atomic<uint64_t> lost_{0};
};

}  // namespace mervo
