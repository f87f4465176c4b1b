#pragma once

#include "platform/camera/CameraSystem.h"

typedef struct _GstDevice GstDevice;

namespace mervo {

// The desktop's cameras and microphones as GStreamer's device monitor finds them (V4L2,
// PipeWire or the sound server, whatever the desktop provides), by their friendly names.
class GstCameraSystem final : public CameraSystem {
 public:
  GstCameraSystem() = default;
  ~GstCameraSystem() override;
  GstCameraSystem(const GstCameraSystem&) = delete;
  GstCameraSystem& operator=(const GstCameraSystem&) = delete;

  std::string_view BackendName() const override;
  std::vector<CameraSource> VideoSources() override;
  std::vector<std::string> AudioSources() override;
  // Opens sources of the lists last read.
  std::unique_ptr<CameraStream> Open(const CameraRequest& request, std::string* error) override;

 private:
  std::vector<GstDevice*> Monitor(const char* deviceClass);
  static void Release(std::vector<GstDevice*>& devices);

  std::vector<GstDevice*> video_;
  std::vector<GstDevice*> audio_;
};

}  // namespace mervo
