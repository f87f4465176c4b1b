#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mervo {

class VideoFrameSink;

// A video source the layer found. `camera` is false for sources that are not a camera the
// user points at themselves (a TV or analog capture card with a tuner).
struct CameraSource {
  std::string name;
  bool camera = true;
};

// One still picture, rows top down and tightly packed: B, G, R bytes (24 bits per pixel) or
// one grey byte per pixel (8 bits).
struct CameraPicture {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 24;
  std::vector<uint8_t> pixels;
};

// A picture setting a source offers (brightness, contrast and the like).
struct CameraControl {
  std::string name;
  int minimum = 0;
  int maximum = 0;
  int value = 0;
};

// What a stream is opened for: one video source, at a fixed size and rate, optionally recorded
// with one sound source into a WMV file.
struct CameraRequest {
  int video = 0;
  int audio = -1;     // sound source recorded with the picture; -1: none
  std::string file;   // WMV file to record into; empty: pictures only
  int width = 640;
  int height = 480;
  int framesPerSecond = 15;
  bool grey = false;  // the source delivers grey pictures (8 bits per pixel)
};

// How a running stream failed. `kDeviceLost`: its video source went away (unplugged, or it
// can no longer be opened or read); `kErrorAbort`: anything else stopped the stream.
enum class CameraEventKind { kErrorAbort, kDeviceLost };

struct CameraEvent {
  CameraEventKind kind = CameraEventKind::kErrorAbort;
  std::string text;  // the backend's own words, for logs and tests
};

// Called on one of the stream's own threads, at most once per stream (its first failure).
using CameraEventHandler = std::function<void(const CameraEvent&)>;

// A running camera stream. Pictures reach the view (when one is set) on the stream's own
// thread, at most one per interval.
class CameraStream {
 public:
  virtual ~CameraStream() = default;

  virtual void SetView(VideoFrameSink* view, std::chrono::milliseconds interval) = 0;
  // The newest picture; nothing before the first one arrived.
  virtual std::optional<CameraPicture> Grab() = 0;
  // Waits up to `wait` for the first picture; false when none came.
  virtual bool WaitForPicture(std::chrono::milliseconds wait) = 0;
  virtual std::vector<CameraControl> Controls() = 0;
  virtual bool SetControl(const std::string& name, int value) = 0;
  // Ends the stream. A recording gets its end of stream first and is waited for up to `wait`,
  // so its file is complete; false when the file could not be finished in that time. After a
  // source failed, the end follows what that source delivered, so the file holds what came
  // before the failure; after the writing failed, nothing is waited for.
  virtual bool Finish(std::chrono::milliseconds wait) = 0;
  // How long the stream has run, until it was finished: a recording's length.
  virtual std::chrono::nanoseconds Length() = 0;
  // Pictures handed to the video encoder so far.
  virtual uint64_t FramesRecorded() const = 0;
  // Who hears of the stream's failure; a failure before this was set is told at once.
  virtual void SetEventHandler(CameraEventHandler handler) = 0;
};

// The camera layer of one program: the video and sound sources of the backend chosen at start,
// and streams over them.
class CameraSystem {
 public:
  static constexpr size_t kMaxSources = 10;

  virtual ~CameraSystem() = default;
  virtual std::string_view BackendName() const = 0;
  // At most kMaxSources each, in the order the system lists them.
  virtual std::vector<CameraSource> VideoSources() = 0;
  virtual std::vector<std::string> AudioSources() = 0;
  // A started stream; null with the reason in `error` when it cannot run.
  virtual std::unique_ptr<CameraStream> Open(const CameraRequest& request,
                                             std::string* error) = 0;
};

}  // namespace mervo
