#pragma once

#include "core/WavFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mervo {

// What the virtual sound card captures: silence, a tone, or a WAV file played in a loop,
// produced in whatever PCM format the device was opened with.
class SignalSource {
 public:
  static constexpr double kToneHz = 440.0;
  static constexpr int kToneAmplitude = 8192;  // about -12 dB of full scale

  // "silence", "tone" (also for an empty input) or a WAV file's path; false with `error` for a
  // file that is no 8- or 16-bit PCM WAV file.
  bool Configure(const std::string& input, const PcmFormat& format, std::string* error);
  // Fills whole frames of the device format.
  void Produce(uint8_t* data, size_t bytes);
  // Passes over frames that are lost.
  void Skip(uint64_t frames) { frame_ += frames; }

 private:
  enum class Kind { kSilence, kTone, kFile };
  int SampleOf(size_t frame, int channel) const;
  void Put(uint8_t* at, int sample) const;

  Kind kind_ = Kind::kTone;
  PcmFormat format_;
  uint64_t frame_ = 0;  // frames produced so far
  // A file's samples as 16-bit values, interleaved in the file's own format.
  std::vector<int16_t> file_;
  PcmFormat fileFormat_;
};

}  // namespace mervo
