#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace klavo {

// A fixed-capacity queue of short MIDI messages from one producer thread to one consumer thread,
// without locks or allocation, so the sound thread never waits on the window.
template <std::size_t kCapacity>
class MessageQueue {
  static_assert((kCapacity & (kCapacity - 1)) == 0, "capacity must be a power of two");

 public:
  // False when full; the message is then dropped.
  bool Push(std::uint32_t message) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    // Acquire pairs with the consumer's release of head_: the slot it freed is really free.
    if (tail - head_.load(std::memory_order_acquire) == kCapacity) return false;
    slots_[tail & (kCapacity - 1)] = message;
    // Release publishes the slot's content before the consumer can see the new tail.
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  bool Pop(std::uint32_t& message) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    message = slots_[head & (kCapacity - 1)];
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

 private:
  std::array<std::uint32_t, kCapacity> slots_{};
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace klavo
