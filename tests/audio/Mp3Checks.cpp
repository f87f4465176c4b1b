/*
 * Helpers for the MP3 tests: sine test signals, WAV takes written from them, and checks of encoded
 * files. Run is the single route to ffprobe, mpg123 and ffmpeg, and it fails the test when a
 * command cannot start or exits nonzero. Probe, Mpg123StreamLine and Decode parse what Run
 * returns. SnrDb compares a source with such a decode, and FrameHeaders reads the MP3 bytes
 * itself.
 */
#include "Mp3Checks.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <sstream>

namespace mervo::test {

std::vector<int16_t> Tone(uint16_t channels, size_t frames, std::vector<double> frequenciesHz,
                          uint32_t sampleRate) {
  std::vector<int16_t> out(frames * channels);
  for (size_t i = 0; i < frames; ++i)
    for (uint16_t c = 0; c < channels; ++c)
      out[i * channels + c] = static_cast<int16_t>(
          16000 * std::sin(2 * std::numbers::pi * frequenciesHz[c] * static_cast<double>(i) /
                           sampleRate));
  return out;
}

void WriteTake(const std::string& path, const PcmFormat& format, const void* data, size_t bytes) {
  WavWriter writer;
  // On failure these ASSERTs end only this helper, not the calling test.
  ASSERT_TRUE(writer.Open(path, format, 18)) << writer.Error();
  ASSERT_TRUE(writer.Write(data, bytes));
  ASSERT_TRUE(writer.Finalize()) << writer.Error();
}

std::string Run(const std::string& command) {
  std::string out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return out;
  }
  char buffer[4096];
  while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // EXPECT rather than ASSERT, so the output read so far is still returned after a nonzero exit.
  EXPECT_EQ(pclose(pipe), 0) << command;
  return out;
}

std::map<std::string, std::string> Probe(const std::string& mp3) {
  std::istringstream lines(Run("ffprobe -v error -select_streams a:0 -show_entries "
                               "stream=codec_name,codec_long_name,sample_rate,channels,bit_rate,"
                               "start_time,duration -of default=noprint_wrappers=1 '" +
                               mp3 + "'"));
  std::map<std::string, std::string> fields;
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    // The split is at the first '='; lines without one are skipped, and a repeated key keeps its
    // last value.
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

std::string Mpg123StreamLine(const std::string& mp3) {
  // Standard error is merged in because Run reads only standard output.
  std::istringstream lines(Run("mpg123 -t -v '" + mp3 + "' 2>&1"));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("MPEG ", 0) == 0) return line;
  return {};
}

std::vector<int16_t> Decode(const std::string& mp3, uint16_t channels) {
  const std::string raw = Run("ffmpeg -v error -i '" + mp3 + "' -f s16le -ac " +
                              std::to_string(channels) + " -");
  // The bytes are taken in host order as s16le, and an odd trailing byte is dropped.
  std::vector<int16_t> samples(raw.size() / 2);
  std::memcpy(samples.data(), raw.data(), samples.size() * 2);
  return samples;
}

double SnrDb(const std::vector<int16_t>& source, const std::vector<int16_t>& decoded,
             uint16_t channels, uint16_t channel) {
  constexpr size_t kMarginFrames = 2048;
  const size_t frames = source.size() / channels;
  double signal = 0, noise = 0;
  for (size_t i = kMarginFrames; i + kMarginFrames < frames; ++i) {
    const size_t k = i * channels + channel;
    const double s = source[k];
    // Missing decoded samples count as silence, so their whole signal becomes noise.
    const double d = k < decoded.size() ? decoded[k] : 0;
    signal += s * s;
    noise += (s - d) * (s - d);
  }
  // Noise is floored at 1 so there is no division by zero. With 4096 frames or fewer the loop is
  // empty, signal stays 0 and the result is negative infinity.
  return 10 * std::log10(signal / std::max(noise, 1.0));
}

std::vector<FrameHeader> FrameHeaders(const std::string& mp3) {
  static constexpr int kBitRatesKbps[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                            112, 128, 160, 192, 224, 256, 320, 0};
  static constexpr int kRatesHz[4] = {44100, 48000, 32000, 0};
  const std::string bytes = ReadFile(mp3);
  std::vector<FrameHeader> headers;
  size_t at = 0;
  while (at + 4 <= bytes.size()) {
    const auto b = [&](size_t i) { return static_cast<uint8_t>(bytes[at + i]); };
    if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0) {
      ADD_FAILURE() << "no frame sync at byte " << at;
      break;
    }
    FrameHeader h;
    h.versionBits = (b(1) >> 3) & 3;
    h.layerBits = (b(1) >> 1) & 3;
    h.crc = (b(1) & 1) == 0;
    h.bitRateIndex = b(2) >> 4;
    h.channelModeBits = b(3) >> 6;
    h.original = (b(3) >> 2) & 1;
    // The header is kept before the check below, so a header that ends the walk is still the last
    // entry.
    headers.push_back(h);
    // MPEG-1 layer III frames only; anything else ends the walk.
    const int rate = kRatesHz[(b(2) >> 2) & 3];
    if (h.versionBits != 3 || h.layerBits != 1 || rate == 0 || kBitRatesKbps[h.bitRateIndex] == 0)
      break;
    // The frame length is 144 × bit rate / sample rate, plus the padding bit: 128 kbps at 44100 Hz
    // gives 417 bytes, or 418 when padded.
    at += 144 * kBitRatesKbps[h.bitRateIndex] * 1000 / rate + ((b(2) >> 1) & 1);
  }
  return headers;
}

}  // namespace mervo::test
