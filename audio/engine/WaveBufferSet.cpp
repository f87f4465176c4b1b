/*
 * Derives an engine's PCM format and buffer count and splits each block into the view's two
 * display buffers. It also owns the zero-filled data buffers and their device headers for one run.
 */
#include "audio/engine/WaveBufferSet.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace mervo {

PcmFormat MakeEngineFormat(int channelMode, uint32_t sampleRate, uint16_t bitsPerSample) {
  PcmFormat format;
  // Every mode but mono, split included, gives two channels, and bits are clamped, so 24 becomes
  // 16.
  format.channels = channelMode == kChannelModeMono ? 1 : 2;
  format.sampleRate = sampleRate;
  format.bitsPerSample = std::min<uint16_t>(bitsPerSample, 16);
  return format;
}

size_t BufferCountFor(const PcmFormat& format) {
  // Higher rates get more buffers: 44100 Hz 16-bit stereo gives 2 + 4 + 2 = 8, and 11025 Hz 8-bit
  // mono gives 3.
  return format.bitsPerSample / 8 + format.sampleRate / 11025 + format.channels;
}

size_t Deinterleave(const uint8_t* block, size_t bytes, const PcmFormat& format, uint8_t* left,
                    uint8_t* right) {
  if (format.channels == 1) {
    std::memcpy(left, block, bytes);
    std::memcpy(right, block, bytes);
    return bytes;
  }
  const size_t sample = format.bitsPerSample / 8;
  // 4096 bytes of 16-bit stereo are 1024 frames; each display buffer gets 2048 bytes, which is the
  // value returned.
  const size_t frames = bytes / (2 * sample);
  if (sample == 2) {
    // The common case, kept free of per-sample memcpy calls.
    auto* l = reinterpret_cast<uint16_t*>(left);
    auto* r = reinterpret_cast<uint16_t*>(right);
    for (size_t i = 0; i < frames; ++i) {
      uint16_t pair[2];
      // The frame is copied out rather than read as 16-bit values straight through a byte pointer.
      std::memcpy(pair, block + 4 * i, 4);
      l[i] = pair[0];
      r[i] = pair[1];
    }
  } else {
    for (size_t i = 0; i < frames; ++i) {
      std::memcpy(left + i * sample, block + 2 * i * sample, sample);
      std::memcpy(right + i * sample, block + (2 * i + 1) * sample, sample);
    }
  }
  return bytes / 2;
}

bool WaveBufferSet::Build(const PcmFormat& format, size_t bufferBytes) {
  // Freeing first means a failed build leaves no set at all.
  Free();
  const size_t count = BufferCountFor(format);
  try {
    data_.assign(count, std::vector<uint8_t>(bufferBytes, 0));
    headers_.assign(count, WaveHeader{});
    // The display buffers are as large as a data buffer because a mono block is copied whole into
    // each.
    left_.assign(bufferBytes, 0);
    right_.assign(bufferBytes, 0);
  } catch (const std::bad_alloc&) {
    Free();
    return false;
  }
  // The size is set only after every allocation has succeeded.
  bufferBytes_ = bufferBytes;
  for (size_t i = 0; i < count; ++i) ResetHeader(i, bufferBytes);
  return true;
}

void WaveBufferSet::Free() {
  data_ = {};
  headers_ = {};
  left_ = {};
  right_ = {};
  bufferBytes_ = 0;
}

WaveHeader& WaveBufferSet::ResetHeader(size_t i, size_t length) {
  headers_[i] = WaveHeader{data_[i].data(), static_cast<uint32_t>(length), 0, i, 0};
  return headers_[i];
}

}  // namespace mervo
