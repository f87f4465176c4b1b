#pragma once

#include "platform/camera/CameraSystem.h"

#include <memory>
#include <string>

typedef struct _GstElement GstElement;

namespace mervo {

// Whether GStreamer starts and has the elements every camera stream is built from (the WMV and
// WMA encoders, the ASF muxer, appsink). Initialises GStreamer on the first call.
bool GstreamerCaptureAvailable();

// Builds and starts one pipeline over the backend's source elements, which it takes over
// (`audio` may be null): the picture, scaled to the request's size and rate, goes to the
// preview and, when the request names a file, through the WMV encoder into an ASF file with
// the sound through the WMA encoder. Both backends build their streams here; they differ in
// their sources. Null with the reason in `error` when the pipeline does not start.
std::unique_ptr<CameraStream> StartCameraPipeline(GstElement* video, GstElement* audio,
                                                  const CameraRequest& request,
                                                  std::string* error);

}  // namespace mervo
