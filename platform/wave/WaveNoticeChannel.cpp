#include "platform/wave/WaveNoticeChannel.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

namespace mervo {

WaveNoticeChannel* WaveNoticeChannel::Create(WaveNoticeSink* sink) {
  const int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd < 0) return nullptr;
  return new WaveNoticeChannel(sink, wakeFd);
}

WaveNoticeChannel::WaveNoticeChannel(WaveNoticeSink* sink, int wakeFd)
    : sink_(sink ? sink->Token() : std::weak_ptr<WaveNoticeSink*>()), wakeFd_(wakeFd) {
  notifier_ = new QSocketNotifier(wakeFd_.Get(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &WaveNoticeChannel::Deliver);
}

WaveNoticeChannel::~WaveNoticeChannel() { delete notifier_; }

void WaveNoticeChannel::Send(WaveNotice notice, WaveHeader* header) {
  const size_t head = head_.load(std::memory_order_relaxed);
  if (overflowSize_.load(std::memory_order_acquire) != 0 ||
      head - tail_.load(std::memory_order_acquire) >= kCapacity) {
    std::lock_guard lock(overflowMutex_);
    overflow_.push_back(Item{notice, header});
    overflowSize_.store(overflow_.size(), std::memory_order_release);
  } else {
    items_[head % kCapacity] = Item{notice, header};
    head_.store(head + 1, std::memory_order_release);
  }
  Wake();
}

void WaveNoticeChannel::Wake() {
  const uint64_t one = 1;
  // Only a counter at its maximum refuses a write, and it is then readable anyway.
  [[maybe_unused]] ssize_t n = write(wakeFd_.Get(), &one, sizeof one);
}

size_t WaveNoticeChannel::Pending() const {
  return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire) +
         overflowSize_.load(std::memory_order_acquire);
}

void WaveNoticeChannel::Release() {
  released_ = true;
  if (!delivering_ && Pending() == 0) deleteLater();
}

void WaveNoticeChannel::Deliver() {
  uint64_t count = 0;
  [[maybe_unused]] ssize_t n = read(wakeFd_.Get(), &count, sizeof count);
  // A sink may run a nested event loop (a message box) inside a notice; the outer call goes on
  // with the queue once it returns, so notices never overtake each other.
  if (delivering_) return;
  delivering_ = true;
  auto deliver = [this](const Item& item) {
    if (auto sink = sink_.lock()) (*sink)->OnWaveNotice(item.notice, item.header);
  };
  for (;;) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail != head_.load(std::memory_order_acquire)) {
      const Item item = items_[tail % kCapacity];
      tail_.store(tail + 1, std::memory_order_release);
      deliver(item);
      continue;
    }
    // The ring is empty, so the overflow holds the next notices; the sender uses the ring again
    // only once the overflow is empty.
    Item item;
    {
      std::lock_guard lock(overflowMutex_);
      if (overflow_.empty()) break;
      item = overflow_.front();
      overflow_.pop_front();
      overflowSize_.store(overflow_.size(), std::memory_order_release);
    }
    deliver(item);
  }
  delivering_ = false;
  if (released_) deleteLater();
}

}  // namespace mervo
