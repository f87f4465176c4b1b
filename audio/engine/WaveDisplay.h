#pragma once

#include <cstddef>
#include <cstdint>

namespace mervo {

// What an engine's waveform view writes on its halves and how far the labels sit from the
// edges: "L" / "R" inset 4 for the professional engine, "左" / "右" inset 8 for the simple one.
struct WaveViewLabels {
  const char* upper;
  const char* lower;
  int verticalInsetPx;
};

// Where an engine shows the sound it captures or plays: the page's waveform view. The engine
// calls it on its own thread, once per block; the display copies what it draws, so the
// engine's display buffers are free again as soon as a call returns.
class WaveDisplay {
 public:
  // Shows one block of 16-bit values, `bytesPerChannel` bytes in each display buffer, in the
  // halves asked for (the other half shows background and grid).
  virtual void ShowBlock(const uint8_t* left, const uint8_t* right, size_t bytesPerChannel,
                         bool drawUpper, bool drawLower) = 0;
  // Background and grid only, for a stop.
  virtual void ShowGrid() = 0;
  // Drops the lower half's waveform (a device change).
  virtual void ClearLowerHalf() = 0;

 protected:
  ~WaveDisplay() = default;
};

}  // namespace mervo
