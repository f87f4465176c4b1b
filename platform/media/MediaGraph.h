#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace mervo {

class VideoFrameSink;

// The states of a playback graph.
enum class GraphState { kStopped = 0, kPaused = 1, kRunning = 2 };

// Seek flags, as the playback engine combines them.
enum SeekFlags : uint32_t {
  kSeekNoPositioning = 0,
  kSeekAbsolutePositioning = 1,
  kSeekToKeyFrame = 4,
};

// Times are in units of 100 ns.
inline constexpr int64_t kMediaUnitsPerSecond = 10'000'000;

// One playback graph: a file decoded and played to the backend's sound output and to a video
// sink. Every call is made from one thread (the page's); the graph's own threads only call the
// video sink and the event function. No call throws.
class MediaGraph {
 public:
  virtual ~MediaGraph() = default;

  // Builds the graph for the file at `uri` (a file URI) and makes it ready to pause or run.
  // False when the file cannot be played; the graph then has no source and every later state
  // change to paused or running, and every position and duration read, fails.
  virtual bool RenderFile(const std::string& uri) = 0;
  virtual bool Run() = 0;
  virtual bool Pause() = 0;
  // Back to the start state; the file stays rendered and can be run again.
  virtual bool Stop() = 0;
  // The state, waiting at most `wait` for a change in progress; a change still in progress
  // after the wait counts as its target state. Empty when the state cannot be read.
  virtual std::optional<GraphState> State(std::chrono::milliseconds wait) = 0;

  // Position and duration in 100 ns units; empty when they cannot be read. Once the end of the
  // file is reached the position reads as the duration, until the next seek or stop.
  virtual std::optional<int64_t> CurrentPosition() = 0;
  virtual std::optional<int64_t> Duration() = 0;
  // Seeks the current position to `current` units (flags from SeekFlags; kSeekToKeyFrame
  // allows landing on the key frame before, a graph may land exactly instead); the stop
  // position is only ever left as it is (kSeekNoPositioning).
  virtual bool SetPositions(int64_t current, uint32_t currentFlags, int64_t stop,
                            uint32_t stopFlags) = 0;

  // Where decoded pictures go; null drops them. When the call returns, the previous sink is no
  // longer called. A new sink is first given the picture the graph last decoded, if any.
  virtual void SetVideoSink(VideoFrameSink* sink) = 0;
  // Called, on any thread, for each message the graph's bus carries; empty for none. When the
  // call returns, the previous function is no longer called.
  virtual void SetEventFunction(std::function<void()> event) = 0;
};

}  // namespace mervo
