#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace mervo {

// Writes a PCM WAV file of 16-bit samples. The header's sizes are brought up to date now and
// then while writing and on Close, so the file is readable even while it grows.
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates or truncates the file; false when it cannot be written.
  bool Open(const std::string& path, int sampleRateHz, int channels);
  bool Write(const std::int16_t* samples, std::size_t frames);
  // Patches the sizes and closes; false when anything failed to reach the disk.
  bool Close();

 private:
  bool PatchSizes();

  std::FILE* file_ = nullptr;
  int channels_ = 1;
  int sampleRateHz_ = 0;
  std::uint64_t dataBytes_ = 0;
  std::uint64_t bytesSincePatch_ = 0;
  bool ok_ = true;
};

}  // namespace mervo
