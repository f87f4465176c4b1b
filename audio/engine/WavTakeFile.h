#pragma once

#include "core/WavFile.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace mervo {

// A take's WAV file, open for writing at any offset (punch-in) and for reading it back. The
// layout written is RIFF, an 18-byte "fmt " chunk and the "data" chunk, data at offset 46.
// One thread only; the engine that owns it seeks before every read or write.
class WavTakeFile {
 public:
  static constexpr uint16_t kFmtChunkBytes = 18;
  static constexpr uint32_t kDataStart = 46;
  // While a take is written its sizes are rewritten this often, so that a file cut off by a
  // crash or a power loss opens with all but its last moments.
  static constexpr std::chrono::milliseconds kSizeRefreshInterval{500};

  // Why reading a header failed; each has its own message on the pages.
  enum class HeaderResult { kOk, kNoRiff, kNoFmt, kBadFmt, kNoData };

  WavTakeFile() = default;
  ~WavTakeFile() { Close(); }
  WavTakeFile(const WavTakeFile&) = delete;
  WavTakeFile& operator=(const WavTakeFile&) = delete;

  // Creates (or truncates) `path` and writes the header with sizes 0.
  bool Create(const std::string& path, const PcmFormat& format);
  // Opens an existing file for reading only.
  bool OpenForReading(const std::string& path);
  bool IsOpen() const { return file_ != nullptr; }
  bool IsWritable() const { return writable_; }
  void Close();

  // Walks the chunks from the start: the RIFF "WAVE" form, its "fmt " chunk (at most 18 bytes
  // read; PCM, 1 or 2 channels, 8 or 16 bits) and the "data" chunk, whose offset is
  // `dataStart`.
  HeaderResult ReadHeader(PcmFormat* format, uint64_t* dataStart);

  // Reads or writes at `offset`; the count of bytes moved.
  size_t ReadAt(uint64_t offset, void* into, size_t bytes);
  size_t WriteAt(uint64_t offset, const void* from, size_t bytes);
  // Reads on from where the last read ended.
  size_t ReadNext(void* into, size_t bytes);

  // Writes the data size at 42 and the RIFF size (file length − 8) at 4, and hands everything
  // to the system. `sync` also waits until it is on the disk.
  bool WriteSizes(uint32_t dataSize, bool sync);
  // WriteSizes with sync, at most once per kSizeRefreshInterval; for the capture path.
  void RefreshSizes(uint32_t dataSize);

 private:
  bool SeekTo(uint64_t offset);

  std::FILE* file_ = nullptr;
  bool writable_ = false;
  uint64_t position_ = 0;   // where the stream stands, as far as this class moved it
  bool positionKnown_ = false;
  bool lastWasWrite_ = false;
  std::chrono::steady_clock::time_point lastRefresh_{};
};

}  // namespace mervo
