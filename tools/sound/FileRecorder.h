#pragma once

#include "core/WavFile.h"
#include "platform/wave/WaveSystem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mervo {

// Records a capture device into a WAV file for a given length, buffer by buffer as the notices
// come; `done` runs once the device has closed.
class FileRecorder final : public WaveNoticeSink {
 public:
  static constexpr size_t kBufferCount = 8;
  static constexpr size_t kBufferBytes = 4096;

  FileRecorder(WaveSystem& waves, std::function<void(bool ok)> done)
      : waves_(waves), done_(std::move(done)) {}
  ~FileRecorder() override;

  // False with Error() set when the file or the device cannot be opened.
  bool Start(int device, const PcmFormat& format, const std::string& path, double seconds);
  const std::string& Error() const { return error_; }
  uint64_t LostFrames() const { return lostFrames_; }

  void OnWaveNotice(WaveNotice notice, WaveHeader* header) override;

 private:
  void Finish();

  WaveSystem& waves_;
  std::function<void(bool)> done_;
  std::unique_ptr<WaveInDevice> device_;
  WavWriter writer_;
  std::vector<std::vector<uint8_t>> data_;
  std::vector<WaveHeader> headers_;
  uint64_t wanted_ = 0;
  size_t outstanding_ = 0;
  bool stopping_ = false;
  bool failed_ = false;
  uint64_t lostFrames_ = 0;
  std::string error_;
};

}  // namespace mervo
