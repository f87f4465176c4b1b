#include "platform/camera/CameraFactory.h"

#include "platform/camera/gstreamer/GstCameraSystem.h"
#include "platform/camera/virtual/VirtualCameraSystem.h"

namespace mervo {

std::unique_ptr<CameraSystem> CreateCameraSystem(MediaBackend backend) {
  if (backend == MediaBackend::kGstreamer) return std::make_unique<GstCameraSystem>();
  return std::make_unique<VirtualCameraSystem>();
}

}  // namespace mervo
