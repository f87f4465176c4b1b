#pragma once

#include "core/WavFile.h"
#include "keyboard/SoundSink.h"

#include <chrono>
#include <memory>
#include <string>

namespace klavo {

// The virtual sound output: takes the sound at the pace of the sample rate, as a card would, and
// keeps it in a WAV file. The file's time line is the time the program ran.
class WavFileSink final : public SoundSink {
 public:
  // Nothing when the file cannot be created; `error` says why.
  static std::unique_ptr<WavFileSink> Create(const std::string& path, std::string* error);

  bool Write(const std::int16_t* samples, std::size_t frames) override;

 private:
  WavFileSink() = default;

  mervo::WavWriter writer_;
  std::uint64_t framesSinceSizes_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::uint64_t framesWritten_ = 0;
};

}  // namespace klavo
