#pragma once

#include "platform/camera/CameraSystem.h"
#include "platform/media/MediaBackend.h"

#include <memory>

namespace mervo {

// The camera layer of `backend`. One choice (MERVO_VIDEO) covers both the media and the camera
// layer: a machine plays and records video through the same backend.
std::unique_ptr<CameraSystem> CreateCameraSystem(MediaBackend backend);

}  // namespace mervo
