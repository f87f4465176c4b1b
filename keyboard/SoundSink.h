#pragma once

#include <cstddef>
#include <cstdint>

namespace klavo {

// Where the built-in synthesizer's mono 16-bit sound goes, at PianoSynth::kSampleRateHz.
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // Takes the frames at the pace of the sample rate, blocking as a sound card does; false when
  // the output failed for good.
  virtual bool Write(const std::int16_t* samples, std::size_t frames) = 0;
};

}  // namespace klavo
