#include "keyboard/WavFileSink.h"

#include "keyboard/PianoSynth.h"

#include <thread>

namespace klavo {

std::unique_ptr<WavFileSink> WavFileSink::Create(const std::string& path, std::string* error) {
  std::unique_ptr<WavFileSink> sink(new WavFileSink);
  if (!sink->writer_.Open(path, mervo::PcmFormat{1, PianoSynth::kSampleRateHz, 16})) {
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
  if (!writer_.Write(samples, frames * sizeof *samples)) return false;
  // The sizes follow about once a second, so the file opens even while Klavo still runs.
  framesSinceSizes_ += frames;
  if (framesSinceSizes_ < PianoSynth::kSampleRateHz) return true;
  framesSinceSizes_ = 0;
  return writer_.UpdateSizes();
}

}  // namespace klavo
