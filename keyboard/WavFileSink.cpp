#include "keyboard/WavFileSink.h"

#include "keyboard/PianoSynth.h"

#include <thread>

namespace mervo {

std::unique_ptr<WavFileSink> WavFileSink::Create(const std::string& path, std::string* error) {
  std::unique_ptr<WavFileSink> sink(new WavFileSink);
  if (!sink->writer_.Open(path, PianoSynth::kSampleRateHz, 1)) {
    if (error) *error = "cannot write the sound file " + path;
    return nullptr;
  }
  sink->start_ = std::chrono::steady_clock::now();
  return sink;
}

bool WavFileSink::Write(const std::int16_t* samples, std::size_t frames) {
  // Waits until the frames before these have "played", so the next block is taken on time.
  const auto due = start_ + std::chrono::microseconds(framesWritten_ * 1'000'000 /
                                                      PianoSynth::kSampleRateHz);
  std::this_thread::sleep_until(due);
  framesWritten_ += frames;
  return writer_.Write(samples, frames);
}

}  // namespace mervo
