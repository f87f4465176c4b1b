#include "platform/wave/WaveNoticeChannel.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

namespace mervo {

WaveNoticeChannel::WaveNoticeChannel(WaveNoticeSink* sink)
    : sink_(sink ? sink->Token() : std::weak_ptr<WaveNoticeSink*>()),
      wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (wakeFd_.Valid()) {
    notifier_ = new QSocketNotifier(wakeFd_.Get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &WaveNoticeChannel::Deliver);
  }
}

WaveNoticeChannel::~WaveNoticeChannel() { delete notifier_; }

bool WaveNoticeChannel::Send(WaveNotice notice, WaveHeader* header) {
  const size_t head = head_.load(std::memory_order_relaxed);
  if (head - tail_.load(std::memory_order_acquire) >= kCapacity) return false;
  items_[head % kCapacity] = Item{notice, header};
  head_.store(head + 1, std::memory_order_release);
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wakeFd_.Get(), &one, sizeof one);
  return true;
}

size_t WaveNoticeChannel::Pending() const {
  return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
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
  for (;;) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) break;
    const Item item = items_[tail % kCapacity];
    tail_.store(tail + 1, std::memory_order_release);
    if (auto sink = sink_.lock()) (*sink)->OnWaveNotice(item.notice, item.header);
  }
  delivering_ = false;
  if (released_) deleteLater();
}

}  // namespace mervo
