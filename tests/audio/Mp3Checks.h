#pragma once

#include "core/WavFile.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mervo::test {

// Interleaved 16-bit sines, one frequency a channel, at half of full scale.
std::vector<int16_t> Tone(uint16_t channels, size_t frames, std::vector<double> frequenciesHz,
                          uint32_t sampleRate = 44100);
// Writes a take as the recording engines do (18-byte format chunk, data at 46).
void WriteTake(const std::string& path, const PcmFormat& format, const void* data, size_t bytes);

// Standard output of a shell command; the test fails when it does not exit with 0.
std::string Run(const std::string& command);
// The stream's fields as ffprobe reports them (codec_name, sample_rate, channels, ...).
std::map<std::string, std::string> Probe(const std::string& mp3);
// The line mpg123 prints about the stream, e.g. "MPEG 1.0 L III cbr128 44100 j-s".
std::string Mpg123StreamLine(const std::string& mp3);
// The file decoded by ffmpeg (gapless, as the info tag says), interleaved.
std::vector<int16_t> Decode(const std::string& mp3, uint16_t channels);

// Signal-to-noise ratio of `decoded` against `source` for one channel, over the source's length
// less a margin at each end.
double SnrDb(const std::vector<int16_t>& source, const std::vector<int16_t>& decoded,
             uint16_t channels, uint16_t channel);

// The header fields of every MPEG audio frame of a file with no ID3 tag.
struct FrameHeader {
  int versionBits = 0;  // 3: MPEG-1
  int layerBits = 0;    // 1: layer III
  bool crc = false;
  int bitRateIndex = 0;
  int channelModeBits = 0;  // 1 joint stereo, 3 mono
  bool original = false;
};
std::vector<FrameHeader> FrameHeaders(const std::string& mp3);

}  // namespace mervo::test
