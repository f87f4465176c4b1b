/*
 * Moves frames between a caller's buffer and the virtual card. Transfer fills capture buffers from
 * the signal source and hands output to the WAV writer. When paced, it waits until the transfer's
 * last frame is due, timed from the clock restarted in Start. Interrupt wakes that wait through
 * the shared mutex and flag.
 */
#include "platform/wave/virtual/VirtualPort.h"

#include <algorithm>

namespace mervo {
namespace {

constexpr uint32_t kPeriodsPerSecond = 100;  // 10 ms periods
constexpr uint32_t kBuffersPerSecond = 10;   // a 100 ms card buffer

}  // namespace

VirtualPort::VirtualPort(const PcmFormat& format, bool paced,
                         std::unique_ptr<SignalSource> source, std::unique_ptr<WavWriter> sink)
    : format_(format), paced_(paced), source_(std::move(source)), sink_(std::move(sink)) {}

VirtualPort::~VirtualPort() {
  // Finalizes the output file when the port goes away; Stop only brings its sizes up to date.
  if (sink_) sink_->Finalize();
}

bool VirtualPort::Start() {
  started_ = Clock::now();
  frames_ = 0;
  return true;
}

void VirtualPort::Stop() {
  if (sink_) sink_->UpdateSizes();
}

long VirtualPort::Transfer(uint8_t* data, size_t bytes) {
  size_t frames = bytes / format_.BlockAlign();
  if (paced_) {
    // Like a sound card, a paced stream moves one period at a time.
    frames = std::min<size_t>(frames, std::max<uint32_t>(1, format_.sampleRate / kPeriodsPerSecond));
    const double elapsed = std::chrono::duration<double>(Clock::now() - started_).count();
    const auto dueFrames = static_cast<uint64_t>(elapsed * format_.sampleRate);
    const uint64_t bufferFrames = format_.sampleRate / kBuffersPerSecond;
    // At 48000 Hz, after 1 s, 48000 frames are due. With 40000 moved and a 4800-frame buffer, 3200
    // frames are counted lost and skipped.
    if (dueFrames > frames_ + bufferFrames) {
      const uint64_t skipped = dueFrames - frames_ - bufferFrames;
      lost_.fetch_add(skipped, std::memory_order_relaxed);
      if (source_) source_->Skip(skipped);
      frames_ += skipped;
    }
    const auto due = started_ + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(
                                        static_cast<double>(frames_ + frames) /
                                        format_.sampleRate));
    std::unique_lock lock(mutex_);
    wake_.wait_until(lock, due, [&] { return interrupted_; });
    // Clearing the flag lets the next transfer wait normally; an interrupted transfer moves
    // nothing.
    if (interrupted_) {
      interrupted_ = false;
      return 0;
    }
  }
  const size_t moved = frames * format_.BlockAlign();
  if (source_) source_->Produce(data, moved);
  if (sink_) sink_->Write(data, moved);
  frames_ += frames;
  return static_cast<long>(moved);
}

void VirtualPort::Interrupt() {
  std::lock_guard lock(mutex_);
  interrupted_ = true;
  wake_.notify_all();
}

}  // namespace mervo
