/*
 * Keeps one C stream on a take's WAV file and remembers where that stream stands. A run of reads
 * or of writes can then skip the seek, while a jump or a switch between reading and writing makes
 * one. Create lays down the 46-byte header with zero sizes, the capture path writes data at any
 * offset and calls RefreshSizes, and WriteSizes puts the final sizes in place. ReadHeader walks
 * the chunks through the same ReadAt, so it also accepts layouts other than the one written here.
 */
#include "audio/engine/WavTakeFile.h"

#include "core/FileIo.h"

#include <cstring>
#include <unistd.h>
#include <vector>

namespace mervo {
namespace {

// The top byte is widened to uint32_t before the shift, so shifting it by 24 cannot run into the
// sign bit of int.
uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

bool WavTakeFile::Create(const std::string& path, const PcmFormat& format) {
  Close();
  file_ = std::fopen(path.c_str(), "w+b");
  if (!file_) return false;
  writable_ = true;
  // Both sizes start at 0, so a take cut off before its first refresh still opens as an empty WAV.
  const std::vector<uint8_t> header = MakeWavHeader(format, 0, kFmtChunkBytes);
  if (WriteAt(0, header.data(), header.size()) != header.size() || std::fflush(file_) != 0) {
    Close();
    return false;
  }
  // Starting the clock here means the first RefreshSizes writes only after a full
  // kSizeRefreshInterval.
  lastRefresh_ = std::chrono::steady_clock::now();
  return true;
}

bool WavTakeFile::OpenForReading(const std::string& path) {
  Close();
  file_ = OpenRegularFile(path, nullptr, nullptr);
  writable_ = false;
  return file_ != nullptr;
}

void WavTakeFile::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  writable_ = false;
  positionKnown_ = false;
}

bool WavTakeFile::SeekTo(uint64_t offset) {
  // Switching between reading and writing needs a seek in C streams; a sequential run of one
  // kind does not, which spares a system call per block.
  if (positionKnown_ && position_ == offset) return true;
  if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
    positionKnown_ = false;
    return false;
  }
  position_ = offset;
  positionKnown_ = true;
  return true;
}

size_t WavTakeFile::ReadAt(uint64_t offset, void* into, size_t bytes) {
  if (!file_) return 0;
  // A write since the last call counts as moving the position, so SeekTo is made to call fseeko.
  if (lastWasWrite_) positionKnown_ = false;
  lastWasWrite_ = false;
  if (!SeekTo(offset)) return 0;
  const size_t n = std::fread(into, 1, bytes, file_);
  // position_ advances even on a short read, so ReadNext goes on from the true end of what was
  // read, with a fresh seek.
  position_ += n;
  if (n < bytes) positionKnown_ = false;  // end of file or error: seek afresh next time
  return n;
}

size_t WavTakeFile::ReadNext(void* into, size_t bytes) { return ReadAt(position_, into, bytes); }

size_t WavTakeFile::WriteAt(uint64_t offset, const void* from, size_t bytes) {
  if (!file_ || !writable_) return 0;
  if (!lastWasWrite_) positionKnown_ = false;
  lastWasWrite_ = true;
  if (!SeekTo(offset)) return 0;
  const size_t n = std::fwrite(from, 1, bytes, file_);
  position_ += n;
  if (n < bytes) positionKnown_ = false;
  return n;
}

WavTakeFile::HeaderResult WavTakeFile::ReadHeader(PcmFormat* format, uint64_t* dataStart) {
  uint8_t riff[12];
  if (ReadAt(0, riff, sizeof riff) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return HeaderResult::kNoRiff;
  bool haveFmt = false;
  uint64_t at = 12;
  for (;;) {
    uint8_t chunk[8];
    // Running out of file before the data chunk gives kNoData once fmt was seen, else kNoFmt.
    if (ReadAt(at, chunk, sizeof chunk) != sizeof chunk)
      return haveFmt ? HeaderResult::kNoData : HeaderResult::kNoFmt;
    const uint32_t size = Le32(chunk + 4);
    const uint64_t body = at + 8;
    // A data chunk met before fmt, and any fmt chunk after the first, falls through and is stepped
    // over.
    if (!haveFmt && std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t record[kFmtChunkBytes] = {};
      // A longer fmt chunk is read only to 18 bytes, and 16 is the least that holds the fields
      // below: size 40 reads 18, size 14 is kBadFmt.
      const size_t want = size < kFmtChunkBytes ? size : kFmtChunkBytes;
      if (want < 16 || ReadAt(body, record, want) != want) return HeaderResult::kBadFmt;
      const uint16_t tag = Le16(record);
      format->channels = Le16(record + 2);
      format->sampleRate = Le32(record + 4);
      format->bitsPerSample = Le16(record + 14);
      if (tag != 1 || (format->channels != 1 && format->channels != 2) ||
          (format->bitsPerSample != 8 && format->bitsPerSample != 16) || format->sampleRate == 0)
        return HeaderResult::kBadFmt;
      haveFmt = true;
    } else if (haveFmt && std::memcmp(chunk, "data", 4) == 0) {
      *dataStart = body;
      return HeaderResult::kOk;
    }
    // Chunk bodies are padded to even length: a 17-byte chunk at 12 puts the next header at 12 + 8
    // + 17 + 1 = 38.
    at = body + size + (size & 1);
  }
}

bool WavTakeFile::WriteSizes(uint32_t dataSize, bool sync) {
  if (!file_ || !writable_) return false;
  if (std::fflush(file_) != 0 || fseeko(file_, 0, SEEK_END) != 0) return false;
  positionKnown_ = false;
  const off_t length = ftello(file_);
  if (length < 8) return false;
  uint8_t size[4];
  // These offsets follow the layout Create writes: a 12-byte RIFF header, then 8 + 18 bytes of
  // fmt, the "data" tag at 38 and its size at 42. For example, 1000 data bytes make a 1046-byte
  // file with a RIFF size of 1038.
  PutLe32(size, static_cast<uint32_t>(length - 8));
  if (WriteAt(4, size, 4) != 4) return false;
  PutLe32(size, dataSize);
  if (WriteAt(42, size, 4) != 4) return false;
  if (std::fflush(file_) != 0) return false;
  // Without sync the bytes only reach the system; fdatasync also waits for the disk.
  return !sync || fdatasync(fileno(file_)) == 0;
}

void WavTakeFile::RefreshSizes(uint32_t dataSize) {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastRefresh_ < kSizeRefreshInterval) return;
  lastRefresh_ = now;
  WriteSizes(dataSize, true);
}

}  // namespace mervo
