#pragma once

#include <optional>
#include <string>

namespace mervo::test {

// What ffprobe and ffmpeg find in a recorded video file.
struct VideoProbe {
  std::string videoCodec;  // empty when the file has no video stream
  std::string audioCodec;  // empty when the file has no sound stream
  int decodedFrames = 0;   // pictures ffmpeg decodes from the video stream
};

// Nothing when ffprobe cannot read the file.
std::optional<VideoProbe> ProbeVideo(const std::string& path);

// The sound's pitch in Hz, counted from the zero crossings of its first channel as ffmpeg
// decodes it; nothing without sound.
std::optional<double> ProbeTonePitch(const std::string& path);

// Whether ffprobe and ffmpeg are on the PATH.
bool HaveFfmpeg();

}  // namespace mervo::test
