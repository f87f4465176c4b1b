#pragma once

#include "platform/camera/CameraSystem.h"

#include <chrono>
#include <string>

namespace mervo {

// How a recording's virtual camera fails: not at all, as an unplugged camera (a read error
// from the source), or with an error that is not the device's loss.
enum class VirtualCameraFault { kNone, kDeviceLost, kError };

// What the virtual camera layer offers. The default is one camera with picture settings and one
// microphone; tests ask for machines without either, or with a capture card.
struct VirtualCameraSetup {
  int cameras = 1;
  int microphones = 1;
  bool controls = true;     // the cameras offer brightness, contrast, hue and saturation
  bool captureCard = false; // the video sources are TV cards, not cameras
  // Each recording's camera fails this long after its first picture: it reports the fault and
  // delivers nothing more. Previews never fail.
  VirtualCameraFault fault = VirtualCameraFault::kNone;
  std::chrono::milliseconds faultAfter{2000};
};

// Reads a fault as MERVO_VIDEO_FAULT gives it: "lost" or "error", optionally followed by
// ":milliseconds". Empty leaves `setup` as it is; false for anything else.
bool ParseVirtualCameraFault(const std::string& text, VirtualCameraSetup* setup);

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
