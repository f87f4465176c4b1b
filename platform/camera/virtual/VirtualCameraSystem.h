#pragma once

#include "platform/camera/CameraSystem.h"

namespace mervo {

// What the virtual camera layer offers. The default is one camera with picture settings and one
// microphone; tests ask for machines without either, or with a capture card.
struct VirtualCameraSetup {
  int cameras = 1;
  int microphones = 1;
  bool controls = true;     // the cameras offer brightness, contrast, hue and saturation
  bool captureCard = false; // the video sources are TV cards, not cameras
};

// Cameras that show a moving test picture with a clock and microphones that play a 440 Hz
// tone, so every path of the camera code runs without a device. Streams are real pipelines:
// the recordings they write are real WMV files.
class VirtualCameraSystem final : public CameraSystem {
 public:
  explicit VirtualCameraSystem(VirtualCameraSetup setup = {});
  std::string_view BackendName() const override;
  std::vector<CameraSource> VideoSources() override;
  std::vector<std::string> AudioSources() override;
  std::unique_ptr<CameraStream> Open(const CameraRequest& request, std::string* error) override;

 private:
  VirtualCameraSetup setup_;
};

}  // namespace mervo
