/*
 * Chooses the camera layer: GStreamer when that backend is asked for, otherwise the virtual camera
 * layer, set up from MERVO_VIDEO_FAULT when that variable is set and parses.
 */
#include "platform/camera/CameraFactory.h"

#include "platform/camera/gstreamer/GstCameraSystem.h"
#include "platform/camera/virtual/VirtualCameraSystem.h"

#include <cstdio>
#include <cstdlib>

namespace mervo {

std::unique_ptr<CameraSystem> CreateCameraSystem(MediaBackend backend) {
  if (backend == MediaBackend::kGstreamer) return std::make_unique<GstCameraSystem>();
  VirtualCameraSetup setup;
  const char* fault = std::getenv("MERVO_VIDEO_FAULT");
  // A value that does not parse is only reported on stderr; the virtual layer is still made.
  if (fault && !ParseVirtualCameraFault(fault, &setup))
    std::fprintf(stderr, "MERVO_VIDEO_FAULT=%s is not \"lost\" or \"error\"[:ms]; ignored\n",
                 fault);
  return std::make_unique<VirtualCameraSystem>(setup);
}

}  // namespace mervo
