#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mervo {

// A PCM sound format as WAV files and sound devices describe it.
struct PcmFormat {
  uint16_t channels = 1;
  uint32_t sampleRate = 44100;
  uint16_t bitsPerSample = 16;

  uint16_t BlockAlign() const { return static_cast<uint16_t>(channels * (bitsPerSample / 8)); }
  uint32_t BytesPerSecond() const { return sampleRate * BlockAlign(); }
  bool operator==(const PcmFormat&) const = default;
};

// What the header of a WAV file says, as far as a reader needs it.
struct WavInfo {
  uint16_t formatTag = 0;  // 1 for PCM
  PcmFormat format;
  uint64_t dataOffset = 0;
  // The data size the header states, cut to what the file holds: a take cut off by a crash
  // states less or more than it has.
  uint64_t dataSize = 0;
  // The data size as the header states it; more than dataSize when the file was cut short.
  uint64_t statedDataSize = 0;
};

// Reads `bytes` bytes at `offset` of a file into `into`; false when the file holds fewer.
using WavByteSource = std::function<bool(uint64_t offset, uint8_t* into, size_t bytes)>;

// Walks the RIFF chunks of a WAVE file of `fileSize` bytes up to "data", however large the
// chunks before it (tags, cue lists), reading only the chunk headers and the format. Refuses a
// format whose frame (channels × whole bytes per sample, counted wide) is empty or larger than
// the 16-bit field a WAV header keeps it in, so no reader ever divides by a wrapped size. Empty,
// with `error` set, for anything that is not such a file.
std::optional<WavInfo> ParseWavChunks(const WavByteSource& read, uint64_t fileSize,
                                      std::string* error);

// ParseWavChunks over bytes in memory: the start of a file of `fileSize` bytes.
std::optional<WavInfo> ParseWavHeader(const std::vector<uint8_t>& head, uint64_t fileSize,
                                      std::string* error);

// The header this program writes: RIFF, a "fmt " chunk of `fmtSize` bytes (16, or 18 with a zero
// extra-size field) and the "data" chunk header; data starts right after it (44 or 46).
std::vector<uint8_t> MakeWavHeader(const PcmFormat& format, uint32_t dataSize, uint16_t fmtSize);

// Reads the sample data of a WAV file.
class WavReader {
 public:
  WavReader() = default;
  ~WavReader();
  WavReader(const WavReader&) = delete;
  WavReader& operator=(const WavReader&) = delete;

  // Only a regular file opens: a FIFO or device is refused before anything could block on it.
  bool Open(const std::string& path);  // false with Error() set
  const WavInfo& Info() const { return info_; }
  const std::string& Error() const { return error_; }
  // Up to `bytes` bytes of sample data; 0 at the end.
  size_t Read(void* buffer, size_t bytes);
  // Back to the first sample.
  bool Rewind();
  void Close();

 private:
  std::FILE* file_ = nullptr;
  WavInfo info_;
  uint64_t left_ = 0;
  std::string error_;
};

// Writes a WAV file: the header first with sizes 0, the data, then the sizes on Finalize.
// UpdateSizes can be called at any time so that a file cut off by a crash still opens.
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool Open(const std::string& path, const PcmFormat& format, uint16_t fmtSize = 16);
  bool Write(const void* data, size_t bytes);
  bool UpdateSizes();
  // Writes the sizes and closes the file; false when anything failed since Open.
  bool Finalize();
  uint64_t DataBytes() const { return dataBytes_; }
  const std::string& Error() const { return error_; }

 private:
  std::FILE* file_ = nullptr;
  uint16_t fmtSize_ = 16;
  uint64_t dataBytes_ = 0;
  bool failed_ = false;
  std::string error_;
};

}  // namespace mervo
