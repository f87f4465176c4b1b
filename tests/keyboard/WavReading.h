#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace klavo::test {

struct WavSound {
  bool valid = false;  // a 16-bit PCM RIFF file whose sizes match its length
  int sampleRateHz = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;
};

WavSound ReadWav(const std::string& path);

// The frequency with the largest Hann-windowed DFT magnitude in [fromHz, toHz], in 0.5 Hz steps.
double StrongestFrequencyHz(const std::vector<std::int16_t>& samples, int sampleRateHz,
                            double fromHz, double toHz);
int Peak(const std::vector<std::int16_t>& samples, size_t from, size_t to);

}  // namespace klavo::test
