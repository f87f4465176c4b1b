#pragma once

namespace mervo {

// GStreamer, once per process, for every layer that builds pipelines (media playback, cameras).
// False when the library cannot start; asking again returns the first answer.
bool InitGstreamer();
// Whether an element of that factory name is installed.
bool HasGstElement(const char* name);

}  // namespace mervo
