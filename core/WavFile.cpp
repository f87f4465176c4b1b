#include "core/WavFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mervo {
namespace {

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

// Headers larger than this are not WAV files this program deals with.
constexpr size_t kMaxHeaderBytes = 64 * 1024;

}  // namespace

std::optional<WavInfo> ParseWavHeader(const std::vector<uint8_t>& head, uint64_t fileSize,
                                      std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return std::nullopt;
  };
  if (head.size() < 12 || std::memcmp(head.data(), "RIFF", 4) != 0 ||
      std::memcmp(head.data() + 8, "WAVE", 4) != 0)
    return fail("not a WAV file (no RIFF WAVE header)");
  WavInfo info;
  bool haveFormat = false;
  size_t pos = 12;
  while (pos + 8 <= head.size()) {
    const uint8_t* chunk = head.data() + pos;
    const uint32_t size = Le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || pos + 8 + 16 > head.size()) return fail("truncated WAV format chunk");
      info.formatTag = Le16(chunk + 8);
      info.format.channels = Le16(chunk + 10);
      info.format.sampleRate = Le32(chunk + 12);
      info.format.bitsPerSample = Le16(chunk + 22);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return fail("WAV data before its format chunk");
      if (info.format.channels == 0 || info.format.sampleRate == 0 ||
          info.format.bitsPerSample == 0)
        return fail("WAV format chunk with zero channels, rate or sample size");
      info.dataOffset = pos + 8;
      if (info.dataOffset > fileSize) return fail("truncated WAV file");
      info.statedDataSize = size;
      info.dataSize = std::min<uint64_t>(size, fileSize - info.dataOffset);
      return info;
    }
    pos += 8 + size + (size & 1);  // chunks are padded to even sizes
  }
  return fail(haveFormat ? "WAV file without a data chunk" : "WAV file without a format chunk");
}

std::vector<uint8_t> MakeWavHeader(const PcmFormat& format, uint32_t dataSize, uint16_t fmtSize) {
  std::vector<uint8_t> out;
  out.reserve(28u + fmtSize);
  PutId(out, "RIFF");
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
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) {
    error_ = path + ": " + std::strerror(errno);
    return false;
  }
  std::fseek(file_, 0, SEEK_END);
  const long size = std::ftell(file_);
  std::fseek(file_, 0, SEEK_SET);
  std::vector<uint8_t> head(
      std::min<size_t>(static_cast<size_t>(size < 0 ? 0 : size), kMaxHeaderBytes));
  head.resize(std::fread(head.data(), 1, head.size(), file_));
  const auto info = ParseWavHeader(head, static_cast<uint64_t>(size), &error_);
  if (!info) {
    error_ = path + ": " + error_;
    Close();
    return false;
  }
  info_ = *info;
  return Rewind();
}

size_t WavReader::Read(void* buffer, size_t bytes) {
  if (!file_) return 0;
  const size_t n =
      std::fread(buffer, 1, static_cast<size_t>(std::min<uint64_t>(bytes, left_)), file_);
  left_ -= n;
  return n;
}

bool WavReader::Rewind() {
  if (!file_ || std::fseek(file_, static_cast<long>(info_.dataOffset), SEEK_SET) != 0) return false;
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
  const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes_, 0xFFFFFFFFu - 64));
  std::vector<uint8_t> riff, chunk;
  Put32(riff, 4 + 8 + fmtSize_ + 8 + data);
  Put32(chunk, data);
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
  UpdateSizes();
  if (std::fclose(file_) != 0) {
    error_ = "cannot close the WAV file";
    failed_ = true;
  }
  file_ = nullptr;
  return !failed_;
}

}  // namespace mervo
