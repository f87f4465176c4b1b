#pragma once

#include "core/UniqueFd.h"
#include "platform/wave/WaveSystem.h"

#include <QObject>

#include <array>
#include <atomic>
#include <memory>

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

  explicit WaveNoticeChannel(WaveNoticeSink* sink);
  ~WaveNoticeChannel() override;

  // From the sending thread; never allocates or locks. False when full, which the buffer limit
  // above rules out.
  bool Send(WaveNotice notice, WaveHeader* header);
  // Notices sent and not yet delivered.
  size_t Pending() const;
  // The device is gone: deliver the rest, then delete the channel.
  void Release();

 private:
  void Deliver();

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
  UniqueFd wakeFd_;
  QSocketNotifier* notifier_ = nullptr;
  bool delivering_ = false;
  bool released_ = false;
};

}  // namespace mervo
