#pragma once

#include "core/UniqueFd.h"
#include "platform/wave/WaveSystem.h"

#include <QObject>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

class QSocketNotifier;

namespace mervo {

// Carries a device's notices from whichever thread sends them to the thread that made the
// channel, where they reach the sink in order, one at a time. One sender at a time: the device
// hands the sending side over only through its own locks or thread start and join.
//
// The channel outlives its device: after Release() it delivers what is still queued (the close
// notice among it) and then deletes itself.
class WaveNoticeChannel final : public QObject {
  Q_OBJECT

 public:
  // More notices than this are never outstanding: a device accepts at most
  // kMaxQueuedBuffers buffers counting those whose notice is still in the channel.
  static constexpr size_t kMaxQueuedBuffers = 64;

  // Null when the wake-up descriptor cannot be made: the channel could never deliver, so the
  // device must not open.
  static WaveNoticeChannel* Create(WaveNoticeSink* sink);
  ~WaveNoticeChannel() override;

  // From the sending thread; never allocates or locks while the ring has room, which the buffer
  // limit above ensures as long as the owner's thread delivers. Should it not (an owner that
  // restarts a failing device again and again without returning to its event loop), the notice
  // goes to an overflow list behind the ring: a notice is never lost.
  void Send(WaveNotice notice, WaveHeader* header);
  // Notices sent and not yet delivered.
  size_t Pending() const;
  // The device is gone: deliver the rest, then delete the channel.
  void Release();

 private:
  explicit WaveNoticeChannel(WaveNoticeSink* sink, int wakeFd);
  void Deliver();
  void Wake();

  struct Item {
    WaveNotice notice;
    WaveHeader* header;
  };
  static constexpr size_t kCapacity = kMaxQueuedBuffers + 4;

  std::weak_ptr<WaveNoticeSink*> sink_;
  std::array<Item, kCapacity> items_{};
  // The sender writes an item, then publishes it by a release store of head_; the receiver's
  // acquire load of head_ makes the item visible. tail_ works the same way back, so the sender
  // never overwrites an item before it was read.
  std::atomic<size_t> head_{0};
  std::atomic<size_t> tail_{0};
  // While it holds anything, every notice goes there, behind those in the ring.
  std::mutex overflowMutex_;
  std::deque<Item> overflow_;
  std::atomic<size_t> overflowSize_{0};
  UniqueFd wakeFd_;
  QSocketNotifier* notifier_ = nullptr;
  bool delivering_ = false;
  bool released_ = false;
};

}  // namespace mervo
