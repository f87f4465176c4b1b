#pragma once

#include "core/WavFile.h"
#include "platform/wave/WaveTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mervo {

// Channel modes the pages ask for: one channel, two, or two captured and written as two mono
// streams (the simple engine only).
inline constexpr int kChannelModeMono = 0;
inline constexpr int kChannelModeStereo = 1;
inline constexpr int kChannelModeSplit = 2;

// The engines' format rule: one channel for mode 0, else two; bits never above 16.
PcmFormat MakeEngineFormat(int channelMode, uint32_t sampleRate, uint16_t bitsPerSample);

// The buffer count of a format: bits / 8 + rate / 11025 + channels (7 for 44100 Hz 16-bit mono).
size_t BufferCountFor(const PcmFormat& format);

// Splits one block into the two display buffers: a mono block is copied to both, a stereo block
// is de-interleaved sample by sample. Gives the bytes per channel. Both buffers must hold
// `bytes`.
size_t Deinterleave(const uint8_t* block, size_t bytes, const PcmFormat& format, uint8_t* left,
                    uint8_t* right);

// The buffers of one capture or playback run: N data buffers of B bytes with their device
// headers, and the two display buffers of the view. Made zero-filled, freed as a whole; the
// engine owns it and hands headers to one device at a time. Not thread-safe: the engine thread
// only, and never rebuilt or freed while a device holds one of its headers.
class WaveBufferSet {
 public:
  // Frees any old set first. False, with nothing allocated, when memory runs out.
  bool Build(const PcmFormat& format, size_t bufferBytes);
  void Free();

  bool IsBuilt() const { return !headers_.empty(); }
  size_t Count() const { return headers_.size(); }
  size_t BufferBytes() const { return bufferBytes_; }
  uint8_t* Data(size_t i) { return data_[i].data(); }
  WaveHeader& Header(size_t i) { return headers_[i]; }
  // Clears header i and points it at its data buffer with `length` bytes.
  WaveHeader& ResetHeader(size_t i, size_t length);

  uint8_t* Left() { return left_.data(); }
  uint8_t* Right() { return right_.data(); }

 private:
  size_t bufferBytes_ = 0;
  std::vector<std::vector<uint8_t>> data_;
  std::vector<WaveHeader> headers_;
  std::vector<uint8_t> left_;
  std::vector<uint8_t> right_;
};

}  // namespace mervo
