#pragma once

#include "platform/wave/PcmPort.h"
#include "platform/wave/WaveNoticeChannel.h"
#include "platform/wave/WaveSystem.h"

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace mervo {

// The buffer queue of an open device over a backend's PcmPort: one thread per device moves the
// queued buffers through the port and hands each one back through the notice channel. Every
// backend's devices are this class; only the port differs.
class WaveStream final : public WaveInDevice, public WaveOutDevice {
 public:
  enum class Direction { kCapture, kOutput };

  // Opens a device over `port`: sends the open notice and starts the device thread. `sink` may
  // be null. kWaveNoMemory, and no device, when no notice channel can be made for the sink.
  static WaveResult Open(Direction direction, std::unique_ptr<PcmPort> port,
                         const PcmFormat& format, WaveNoticeSink* sink,
                         std::unique_ptr<WaveStream>* stream);
  // A device destroyed while open stops without a close notice; buffers still queued are
  // abandoned to their owner.
  ~WaveStream() override;

  WaveResult Prepare(WaveHeader* header) override;
  WaveResult Unprepare(WaveHeader* header) override;
  WaveResult Reset() override;
  WaveResult Close() override;
  uint64_t LostFrames() const override;

  WaveResult AddBuffer(WaveHeader* header) override;
  WaveResult Start() override;
  WaveResult Stop() override;
  int MixerId() const override;

  WaveResult Write(WaveHeader* header) override;
  WaveResult Pause() override;
  WaveResult Restart() override;

 private:
  WaveStream(Direction direction, std::unique_ptr<PcmPort> port, const PcmFormat& format,
             WaveNoticeChannel* channel);

  enum class Command { kNone, kRun, kHalt, kStopCapture, kReset, kQuit };

  WaveResult Queue(WaveHeader* header, Direction direction);
  WaveResult Order(Command command, Direction direction);
  void Run();
  void ReturnFront(std::unique_lock<std::mutex>& lock);
  void Notify(WaveNotice notice, WaveHeader* header);
  // The port failed: no transfer until the next start or restart, and the owner is told.
  void Fail();
  bool IsCapture() const { return direction_ == Direction::kCapture; }

  const Direction direction_;
  std::unique_ptr<PcmPort> port_;
  const PcmFormat format_;
  WaveNoticeChannel* channel_ = nullptr;
  bool open_ = true;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<WaveHeader*, WaveNoticeChannel::kMaxQueuedBuffers> queue_{};
  size_t queueHead_ = 0;
  size_t queueSize_ = 0;
  size_t frontFilled_ = 0;  // bytes of the front buffer already moved
  Command command_ = Command::kNone;
  bool running_ = false;    // capture started, or output not paused
  bool failed_ = false;     // the port failed; a start tries again
  bool broken_ = false;     // the stream is lost: buffers are refused from then on
  std::thread thread_;
};

}  // namespace mervo
