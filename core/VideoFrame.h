#pragma once

#include <cstdint>

namespace mervo {

// One picture handed from a decoder or a camera to whatever shows it: 32 bits per pixel in the
// byte order B, G, R, x (a little-endian 0xffRRGGBB word, as Qt's RGB32 images hold it). The
// bytes belong to the caller and are valid only during the call that hands the frame over.
struct VideoFrame {
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes from one row to the next
  const uint8_t* pixels = nullptr;
};

// Receives the frames of a stream, on the stream's own thread: an implementation copies what it
// keeps and returns quickly, since the stream waits meanwhile.
class VideoFrameSink {
 public:
  virtual ~VideoFrameSink() = default;
  virtual void PresentFrame(const VideoFrame& frame) = 0;
};

}  // namespace mervo
