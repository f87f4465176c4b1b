#pragma once

#include "core/WavFile.h"
#include "platform/wave/WaveSystem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mervo {

// Plays a WAV file on an output device, refilling each buffer as it comes back; `done` runs once
// the device has closed after the last buffer.
class FilePlayer final : public WaveNoticeSink {
 public:
  static constexpr size_t kBufferCount = 8;
  static constexpr size_t kBufferBytes = 4096;

  FilePlayer(WaveSystem& waves, std::function<void(bool ok)> done)
      : waves_(waves), done_(std::move(done)) {}
  ~FilePlayer() override;

  bool Start(int device, const std::string& path);
  const std::string& Error() const { return error_; }
  const PcmFormat& Format() const { return reader_.Info().format; }

  void OnWaveNotice(WaveNotice notice, WaveHeader* header) override;

 private:
  // Reads the next block into `header` and queues it; false at the end of the file.
  bool Queue(WaveHeader* header);

  WaveSystem& waves_;
  std::function<void(bool)> done_;
  std::unique_ptr<WaveOutDevice> device_;
  WavReader reader_;
  std::vector<std::vector<uint8_t>> data_;
  std::vector<WaveHeader> headers_;
  size_t outstanding_ = 0;
  std::string error_;
};

}  // namespace mervo
