/*
 * Makes test media with sox and ffmpeg shell commands and measures durations with ffprobe.
 * MakeMediaFiles caches each length's outcome, failure included, together with its reason, so a
 * repeated call with the same seconds runs no tools again. The folders are kept in a static vector
 * and live until the program exits.
 */
#include "support/MediaFiles.h"

#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace mervo::test {
namespace {

bool Run(const std::string& command) {
  // All output is discarded; only a zero status from the shell counts as success.
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Single quotes keep a path with spaces or non-ASCII characters, like the folder made below, as
// one argument.
std::string Quote(const std::string& text) { return "'" + text + "'"; }

}  // namespace

std::optional<MediaFiles> MakeMediaFiles(double seconds, std::string* why) {
  static std::map<double, std::optional<MediaFiles>> made;
  static std::map<double, std::string> reasons;
  // The folders live as long as the program: tests in one process share the files.
  static std::vector<std::unique_ptr<TempDir>> folders;
  // A cached failure returns nullopt again and repeats the same reason.
  if (auto found = made.find(seconds); found != made.end()) {
    if (why) *why = reasons[seconds];
    return found->second;
  }
  // The entry is created before the tools run, so a failure stays cached as nullopt.
  auto& result = made[seconds];
  std::string& reason = reasons[seconds];
  folders.push_back(std::make_unique<TempDir>("媒体 files"));
  const std::string dir = folders.back()->Path();
  // std::to_string gives six decimals, so 2 becomes "2.000000".
  const std::string length = std::to_string(seconds);
  MediaFiles files{dir, dir + "/Tone.wav", dir + "/Tone.mp3", dir + "/Clip.wmv",
                   dir + "/Clip.avi", dir + "/Broken.mp3"};
  // There are two lavfi inputs of equal length, a moving test picture and a 440 Hz sine tone.
  const std::string av = "ffmpeg -y -f lavfi -i testsrc=size=320x240:rate=25:duration=" + length +
                         " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + length;
  const struct {
    std::string command;
    const char* what;
  } steps[] = {
      {"sox -n -r 44100 -c 2 -b 16 " + Quote(files.toneWav) + " synth " + length + " sine 440",
       "sox could not make the tone"},
      {"ffmpeg -y -i " + Quote(files.toneWav) + " -c:a libmp3lame -b:a 128k " +
           Quote(files.toneMp3),
       "ffmpeg could not encode MP3"},
      {av + " -c:v wmv2 -b:v 800k -c:a wmav2 -shortest " + Quote(files.clipWmv),
       "ffmpeg could not encode WMV"},
      {av + " -c:v mpeg4 -c:a libmp3lame -shortest " + Quote(files.clipAvi),
       "ffmpeg could not encode AVI"},
  };
  // The steps run in order, and the MP3 is encoded from the WAV, so the first failure stops the
  // rest.
  for (const auto& step : steps) {
    if (!Run(step.command)) {
      reason = step.what;
      if (why) *why = reason;
      return std::nullopt;
    }
  }
  // The not-media file is written only once every tool has succeeded.
  WriteFile(files.notMedia, "this is not a sound file, only text that claims to be one\n");
  result = files;
  return result;
}

std::optional<double> ProbeDuration(const std::string& path) {
  const std::string command = "ffprobe -v error -show_entries format=duration -of csv=p=0 " +
                              Quote(path) + " 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  char line[64] = {};
  // Only the first line of output, up to 63 characters, is read.
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  ::pclose(pipe);
  if (!read) return std::nullopt;
  char* end = nullptr;
  const double seconds = std::strtod(line, &end);
  // Output with no leading number, such as "N/A", yields no duration.
  if (end == line) return std::nullopt;
  return seconds;
}

}  // namespace mervo::test
