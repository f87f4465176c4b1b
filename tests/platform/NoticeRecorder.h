#pragma once

#include "platform/wave/WaveSystem.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace mervo::test {

// A notice sink that keeps what it received, with the bytes of each returned buffer as they were
// at delivery, and the thread it ran on.
class NoticeRecorder final : public WaveNoticeSink {
 public:
  struct Received {
    WaveNotice notice;
    WaveHeader* header;
    std::string bytes;
    std::thread::id thread;
  };

  void OnWaveNotice(WaveNotice notice, WaveHeader* header) override {
    std::string bytes;
    if (header) {
      const uint32_t n = notice == WaveNotice::kCaptureData ? header->bytesRecorded
                                                             : header->bufferLength;
      bytes.assign(reinterpret_cast<const char*>(header->data), n);
      // The device must have let go of the buffer before the owner sees it.
      inQueueSeen_ |= (header->flags & WaveHeader::kInQueue) != 0;
    }
    received_.push_back({notice, header, std::move(bytes), std::this_thread::get_id()});
    if (onNotice_) onNotice_(notice, header);
  }

  const std::vector<Received>& All() const { return received_; }
  size_t Count(WaveNotice notice) const {
    size_t n = 0;
    for (const auto& r : received_) n += r.notice == notice;
    return n;
  }
  bool SawBufferStillQueued() const { return inQueueSeen_; }
  void OnNotice(std::function<void(WaveNotice, WaveHeader*)> f) { onNotice_ = std::move(f); }

 private:
  std::vector<Received> received_;
  bool inQueueSeen_ = false;
  std::function<void(WaveNotice, WaveHeader*)> onNotice_;
};

// The Qt application every notice needs for its event loop.
inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "wave-test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance()
                                     ? QCoreApplication::instance()
                                     : new QCoreApplication(argc, argv);
  (void)app;
}

// A set of buffers with their headers, prepared and ready to queue.
struct BufferSet {
  BufferSet(size_t count, size_t bytes) : data(count, std::vector<uint8_t>(bytes)), headers(count) {
    for (size_t i = 0; i < count; ++i) {
      headers[i].data = data[i].data();
      headers[i].bufferLength = static_cast<uint32_t>(bytes);
      headers[i].user = i;
    }
  }
  std::vector<std::vector<uint8_t>> data;
  std::vector<WaveHeader> headers;
};

}  // namespace mervo::test
