/*
 * Parses and writes WAV headers and streams sample data in and out of WAV files. ParseWavChunks
 * walks the chunks over any byte source; ParseWavHeader feeds it a memory buffer, and WavReader
 * feeds it the open file and then reads only the data chunk. WavWriter writes MakeWavHeader's
 * header with sizes 0, appends data and patches the two size fields in place: Open, any number of
 * Write and UpdateSizes calls, then Finalize or destruction.
 */
#include "core/WavFile.h"

#include "core/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mervo {
namespace {

// RIFF stores every number low byte first, so the bytes 10 27 00 00 read as 0x2710 = 10000.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutId(std::vector<uint8_t>& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
}

// Real files have a handful of chunks; a file made of millions of empty ones is not worth
// walking.
constexpr int kMaxChunks = 4096;

}  // namespace

std::optional<WavInfo> ParseWavChunks(const WavByteSource& read, uint64_t fileSize,
                                      std::string* error) {
  // Stores the reason in `error` when one was given and yields nullopt, so each failure is a
  // single return.
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return std::nullopt;
  };
  uint8_t riff[12];
  if (fileSize < sizeof riff || !read(0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return fail("not a WAV file (no RIFF WAVE header)");
  WavInfo info;
  bool haveFormat = false;
  uint64_t pos = 12;
  for (int chunks = 0; pos + 8 <= fileSize; ++chunks) {
    if (chunks == kMaxChunks) return fail("WAV file with too many chunks");
    uint8_t chunk[8];
    if (!read(pos, chunk, sizeof chunk)) return fail("truncated WAV file");
    const uint32_t size = Le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t fmt[16];
      // The format chunk must hold at least the 16 bytes of PCM fields; any extra bytes are passed
      // over by the size step below.
      if (size < sizeof fmt || !read(pos + 8, fmt, sizeof fmt))
        return fail("truncated WAV format chunk");
      info.formatTag = Le16(fmt);
      info.format.channels = Le16(fmt + 2);
      info.format.sampleRate = Le32(fmt + 4);
      info.format.bitsPerSample = Le16(fmt + 14);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return fail("WAV data before its format chunk");
      const PcmFormat& f = info.format;
      if (f.sampleRate == 0) return fail("WAV format chunk with a sample rate of 0");
      // Bits per sample are rounded down to whole bytes and counted in 64 bits: 2 channels of 16
      // bits give 4, while 8 channels of 4 bits give 0 and are refused.
      const uint64_t frameBytes = uint64_t{f.channels} * (f.bitsPerSample / 8u);
      if (frameBytes == 0 || frameBytes > 0xFFFF)
        return fail("WAV format whose frame size (channels × bytes per sample) is not 1 … 65535");
      info.dataOffset = pos + 8;
      if (info.dataOffset > fileSize) return fail("truncated WAV file");
      info.statedDataSize = size;
      // A header stating 1000 data bytes at offset 44 of a 600-byte file yields dataSize 556.
      info.dataSize = std::min<uint64_t>(size, fileSize - info.dataOffset);
      return info;
    }
    // An odd size is followed by one pad byte: a 7-byte chunk at 12 moves pos to 12 + 8 + 7 + 1 =
    // 28.
    pos += 8 + uint64_t{size} + (size & 1);  // chunks are padded to even sizes
  }
  return fail(haveFormat ? "WAV file without a data chunk" : "WAV file without a format chunk");
}

std::optional<WavInfo> ParseWavHeader(const std::vector<uint8_t>& head, uint64_t fileSize,
                                      std::string* error) {
  return ParseWavChunks(
      [&head](uint64_t offset, uint8_t* into, size_t bytes) {
        // Two comparisons, so that offset + bytes is never formed and cannot overflow.
        if (offset > head.size() || head.size() - offset < bytes) return false;
        std::memcpy(into, head.data() + offset, bytes);
        return true;
      },
      fileSize, error);
}

std::vector<uint8_t> MakeWavHeader(const PcmFormat& format, uint32_t dataSize, uint16_t fmtSize) {
  std::vector<uint8_t> out;
  out.reserve(28u + fmtSize);
  PutId(out, "RIFF");
  // The RIFF size counts everything after its own field: "WAVE", the fmt chunk header and body,
  // the data chunk header and the data; with fmtSize 16 and no data it is 36.
  Put32(out, 4 + 8 + fmtSize + 8 + dataSize);
  PutId(out, "WAVE");
  PutId(out, "fmt ");
  Put32(out, fmtSize);
  Put16(out, 1);
  Put16(out, format.channels);
  Put32(out, format.sampleRate);
  Put32(out, format.BytesPerSecond());
  Put16(out, format.BlockAlign());
  Put16(out, format.bitsPerSample);
  if (fmtSize >= 18) Put16(out, 0);
  PutId(out, "data");
  Put32(out, dataSize);
  return out;
}

WavReader::~WavReader() { Close(); }

bool WavReader::Open(const std::string& path) {
  Close();
  uint64_t size = 0;
  file_ = OpenRegularFile(path, &size, &error_);
  if (!file_) return false;
  const auto info = ParseWavChunks(
      [this](uint64_t offset, uint8_t* into, size_t bytes) {
        return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0 &&
               std::fread(into, 1, bytes, file_) == bytes;
      },
      size, &error_);
  if (!info) {
    error_ = path + ": " + error_;
    Close();
    return false;
  }
  info_ = *info;
  // Rewind seeks to the data and sets left_, so Open succeeds only when that seek does.
  return Rewind();
}

size_t WavReader::Read(void* buffer, size_t bytes) {
  if (!file_) return 0;
  // left_ caps each read, so chunks that follow the data are never returned as samples.
  const size_t n =
      std::fread(buffer, 1, static_cast<size_t>(std::min<uint64_t>(bytes, left_)), file_);
  left_ -= n;
  return n;
}

bool WavReader::Rewind() {
  if (!file_ || fseeko(file_, static_cast<off_t>(info_.dataOffset), SEEK_SET) != 0) return false;
  left_ = info_.dataSize;
  return true;
}

void WavReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

WavWriter::~WavWriter() {
  if (file_) Finalize();
}

bool WavWriter::Open(const std::string& path, const PcmFormat& format, uint16_t fmtSize) {
  // An already open file is finished, with its sizes patched, before the new one replaces it.
  if (file_) Finalize();
  fmtSize_ = fmtSize;
  dataBytes_ = 0;
  failed_ = false;
  file_ = std::fopen(path.c_str(), "w+b");
  if (!file_) {
    error_ = path + ": " + std::strerror(errno);
    return false;
  }
  const std::vector<uint8_t> header = MakeWavHeader(format, 0, fmtSize);
  if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
    error_ = path + ": cannot write the header";
    // A failed header write leaves the file open; failed_ makes Finalize report false.
    failed_ = true;
  }
  return !failed_;
}

bool WavWriter::Write(const void* data, size_t bytes) {
  if (!file_ || std::fwrite(data, 1, bytes, file_) != bytes) {
    error_ = "cannot write sound data";
    failed_ = true;
    return false;
  }
  dataBytes_ += bytes;
  return true;
}

bool WavWriter::UpdateSizes() {
  if (!file_) return false;
  // Counts beyond the cap are stored as the cap, since both size fields hold only 32 bits.
  const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes_, 0xFFFFFFFFu - 64));
  std::vector<uint8_t> riff, chunk;
  Put32(riff, 4 + 8 + fmtSize_ + 8 + data);
  Put32(chunk, data);
  // The current position is saved and restored, so later Write calls keep appending after the
  // data.
  const long end = std::ftell(file_);
  const bool ok = std::fseek(file_, 4, SEEK_SET) == 0 &&
                  std::fwrite(riff.data(), 1, 4, file_) == 4 &&
                  std::fseek(file_, 12 + 8 + fmtSize_ + 4, SEEK_SET) == 0 &&
                  std::fwrite(chunk.data(), 1, 4, file_) == 4 &&
                  std::fseek(file_, end, SEEK_SET) == 0 && std::fflush(file_) == 0;
  if (!ok) {
    error_ = "cannot write the WAV sizes";
    failed_ = true;
  }
  return ok;
}

bool WavWriter::Finalize() {
  if (!file_) return false;
  // A failed size update has already set failed_, so its result is not needed here; the file is
  // closed either way.
  UpdateSizes();
  if (std::fclose(file_) != 0) {
    error_ = "cannot close the WAV file";
    failed_ = true;
  }
  file_ = nullptr;
  return !failed_;
}

}  // namespace mervo
