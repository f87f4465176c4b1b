/*
 * Streams 16-bit PCM frames into a WAV file. Open truncates the file and writes the 44-byte header
 * with zero sizes. Write appends the caller's samples and rewrites the header once about a second
 * of sound has built up since the last rewrite, and Close rewrites it one last time. PatchSizes
 * seeks to the start, writes the header, seeks back to the end and flushes, so later writes still
 * append. A failed write or patch clears ok_; after that Write refuses and Close skips the final
 * patch.
 */
#include "keyboard/WavWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace mervo {
namespace {

// WAV stores samples little-endian and Write copies the caller's int16 buffer unchanged, so only a
// little-endian host gives a correct file.
static_assert(std::endian::native == std::endian::little, "samples are written as they lie in memory");

constexpr std::uint32_t kHeaderBytes = 44;
// Beyond this the RIFF sizes no longer fit 32 bits; further sound is not written.
constexpr std::uint64_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - kHeaderBytes;

// Stores the low 16 bits low byte first; Put32 builds on it, so 0x12345678 lands as 78 56 34 12.
void Put16(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void Put32(unsigned char* p, std::uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

}  // namespace

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& path, int sampleRateHz, int channels) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  sampleRateHz_ = sampleRateHz;
  channels_ = channels;
  dataBytes_ = 0;
  bytesSincePatch_ = 0;
  ok_ = PatchSizes();
  return ok_;
}

bool WavWriter::PatchSizes() {
  std::array<unsigned char, kHeaderBytes> h{};
  const auto data = static_cast<std::uint32_t>(dataBytes_);
  const auto blockAlign = static_cast<std::uint32_t>(channels_ * 2);
  std::copy_n("RIFF", 4, h.begin());
  Put32(&h[4], kHeaderBytes - 8 + data);
  std::copy_n("WAVEfmt ", 8, h.begin() + 8);
  Put32(&h[16], 16);
  Put16(&h[20], 1);  // PCM
  Put16(&h[22], static_cast<std::uint32_t>(channels_));
  Put32(&h[24], static_cast<std::uint32_t>(sampleRateHz_));
  Put32(&h[28], static_cast<std::uint32_t>(sampleRateHz_) * blockAlign);
  Put16(&h[32], blockAlign);
  Put16(&h[34], 16);
  std::copy_n("data", 4, h.begin() + 36);
  Put32(&h[40], data);
  if (std::fseek(file_, 0, SEEK_SET) != 0) return false;
  if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) return false;
  bytesSincePatch_ = 0;
  return std::fseek(file_, 0, SEEK_END) == 0 && std::fflush(file_) == 0;
}

bool WavWriter::Write(const std::int16_t* samples, std::size_t frames) {
  if (!file_ || !ok_) return false;
  const std::uint64_t bytes = frames * static_cast<std::uint64_t>(channels_) * 2;
  // A block that would pass the limit is refused whole and none of it is written, while ok_ stays
  // set.
  if (dataBytes_ + bytes > kMaxDataBytes) return false;
  if (std::fwrite(samples, 1, bytes, file_) != bytes) return ok_ = false;
  dataBytes_ += bytes;
  bytesSincePatch_ += bytes;
  // At 44100 Hz stereo the threshold is 44100 × 2 × 2 = 176400 bytes, so the header is patched
  // about once per second of sound.
  if (bytesSincePatch_ >= static_cast<std::uint64_t>(sampleRateHz_) * channels_ * 2)
    ok_ = PatchSizes();
  return ok_;
}

bool WavWriter::Close() {
  if (!file_) return true;
  bool ok = ok_ && PatchSizes();
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  return ok;
}

}  // namespace mervo
