/*
 * Shells out to ffprobe and ffmpeg, capturing their standard output with errors discarded.
 * ProbeVideo first asks for the container format to learn whether the file is readable at all. It
 * then asks for the codec of the first video and first sound stream and, when there is video, a
 * count of decoded pictures. ProbeTonePitch decodes the first sound stream to mono 16-bit samples
 * at 44100 Hz and derives a pitch from their sign changes.
 */
#include "support/VideoProbe.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace mervo::test {
namespace {

// Single quotes keep spaces in a path from splitting the shell command.
std::string Quote(const std::string& text) { return "'" + text + "'"; }

// Trailing newlines and carriage returns are stripped so a one-value CSV answer compares bare; a
// failed popen or no output gives an empty string.
std::string Output(const std::string& command) {
  std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return {};
  std::string text;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  ::pclose(pipe);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// With csv=p=0 only the codec name is printed, and nothing when the file has no such stream.
std::string Codec(const std::string& path, const char* stream) {
  return Output(std::string("ffprobe -v error -select_streams ") + stream +
                " -show_entries stream=codec_name -of csv=p=0 " + Quote(path));
}

}  // namespace

bool HaveFfmpeg() {
  return std::system("ffprobe -version >/dev/null 2>&1") == 0 &&
         std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

std::optional<VideoProbe> ProbeVideo(const std::string& path) {
  if (Output("ffprobe -v error -show_entries format=format_name -of csv=p=0 " + Quote(path))
          .empty())
    return std::nullopt;
  VideoProbe probe;
  probe.videoCodec = Codec(path, "v:0");
  probe.audioCodec = Codec(path, "a:0");
  if (!probe.videoCodec.empty()) {
    // Decoding every picture, not reading the container's count: a picture the decoder
    // cannot make does not count.
    const std::string frames =
        Output("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
               "stream=nb_read_frames -of csv=p=0 " + Quote(path));
    // atoi turns empty or non-numeric output into 0 pictures.
    probe.decodedFrames = std::atoi(frames.c_str());
  }
  return probe;
}

std::optional<double> ProbeTonePitch(const std::string& path) {
  const int rate = 44100;
  std::FILE* pipe = ::popen(("ffmpeg -v error -i " + Quote(path) +
                             " -map 0:a:0 -ac 1 -ar 44100 -f s16le - 2>/dev/null")
                                .c_str(),
                            "r");
  if (!pipe) return std::nullopt;
  std::vector<int16_t> samples;
  int16_t block[4096];
  size_t got = 0;
  while ((got = std::fread(block, sizeof(int16_t), 4096, pipe)) > 0)
    samples.insert(samples.end(), block, block + got);
  ::pclose(pipe);
  // Fewer than 4410 samples, a tenth of a second, is treated as no sound.
  if (samples.size() < size_t(rate) / 10) return std::nullopt;
  int crossings = 0;
  for (size_t i = 1; i < samples.size(); ++i)
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  // A sine changes sign twice per period, so 882 crossings over 44100 samples (1 s) give 882 / 2 /
  // 1 = 441 Hz; a sample of 0 counts as non-negative.
  return crossings / 2.0 / (double(samples.size()) / rate);
}

}  // namespace mervo::test
