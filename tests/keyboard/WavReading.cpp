/*
 * Reads back WAV files the tests wrote and measures their samples. ReadWav accepts only the
 * 44-byte header layout with "data" at offset 36 and checks its sizes against the file length.
 * StrongestFrequencyHz scans a band with the Goertzel recurrence, and Peak takes the largest
 * magnitude over a range.
 */
#include "WavReading.h"

#include "support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace klavo::test {
namespace {

// Little-endian unsigned value of 1, 2 or 4 bytes starting at `at`, built from the last byte down;
// bytes 44 AC 00 00 give 0xAC44.
std::uint32_t Le(const std::string& b, size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

}  // namespace

WavSound ReadWav(const std::string& path) {
  const std::string b = mervo::test::ReadFile(path);
  WavSound wav;
  if (b.size() < 44 || b.compare(0, 4, "RIFF") || b.compare(8, 8, "WAVEfmt ") ||
      b.compare(36, 4, "data"))
    return wav;
  const std::uint32_t dataBytes = Le(b, 40, 4);
  // Only format tag 1 with 16 bits per sample is accepted, and the RIFF size must equal 36 plus
  // the data bytes, so a truncated or padded file reads as invalid.
  if (Le(b, 20, 2) != 1 || Le(b, 34, 2) != 16 || Le(b, 4, 4) != 36 + dataBytes ||
      b.size() != 44 + dataBytes)
    return wav;
  wav.valid = true;
  wav.channels = static_cast<int>(Le(b, 22, 2));
  wav.sampleRateHz = static_cast<int>(Le(b, 24, 4));
  wav.samples.resize(dataBytes / 2);
  std::memcpy(wav.samples.data(), b.data() + 44, dataBytes);
  return wav;
}

double StrongestFrequencyHz(const std::vector<std::int16_t>& samples, int sampleRateHz,
                            double fromHz, double toHz) {
  const size_t n = samples.size();
  std::vector<double> windowed(n);
  for (size_t i = 0; i < n; ++i)
    windowed[i] = samples[i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1)));
  double best = fromHz, bestPower = -1;
  for (double f = fromHz; f <= toHz; f += 0.5) {
    const double w = 2 * M_PI * f / sampleRateHz;
    // Goertzel: one frequency's power without a whole transform.
    double s1 = 0, s2 = 0;
    const double c = 2 * std::cos(w);
    for (double x : windowed) {
      const double s0 = x + c * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    if (power > bestPower) bestPower = power, best = f;
  }
  return best;
}

int Peak(const std::vector<std::int16_t>& samples, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < std::min(to, samples.size()); ++i)
    peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  return peak;
}

}  // namespace klavo::test
