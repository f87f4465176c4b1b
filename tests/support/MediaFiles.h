#pragma once

#include <optional>
#include <string>

namespace mervo::test {

// Media files the playback tests play, made once per test program by sox and ffmpeg in a
// temporary folder that lives until the program ends: a 440 Hz stereo tone as WAV and MP3, and
// a clip with a moving test picture and a 440 Hz tone as WMV (wmv2, wmav2) and AVI (mpeg4, mp3).
struct MediaFiles {
  std::string folder;
  std::string toneWav;
  std::string toneMp3;
  std::string clipWmv;
  std::string clipAvi;
  std::string notMedia;  // text named like an MP3
};

// The files, each `seconds` long (made on the first call for each length); empty when sox or
// ffmpeg is missing or failed, with the reason in `why`.
std::optional<MediaFiles> MakeMediaFiles(double seconds, std::string* why);

// What ffprobe says the file's duration is, in seconds; empty when it cannot tell.
std::optional<double> ProbeDuration(const std::string& path);

}  // namespace mervo::test
