#include "platform/camera/virtual/VirtualCameraSystem.h"

#include "platform/camera/CameraPipeline.h"

#include <gst/gst.h>

#include <algorithm>

namespace mervo {
namespace {

GstElement* MakeBin(const std::string& description) {
  GError* error = nullptr;
  GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
  if (error) g_error_free(error);
  return bin;
}

int Capped(int count) { return std::clamp(count, 0, int(CameraSystem::kMaxSources)); }

}  // namespace

VirtualCameraSystem::VirtualCameraSystem(VirtualCameraSetup setup) : setup_(setup) {}

std::string_view VirtualCameraSystem::BackendName() const { return "virtual"; }

std::vector<CameraSource> VirtualCameraSystem::VideoSources() {
  std::vector<CameraSource> sources;
  for (int i = 0; i < Capped(setup_.cameras); ++i) {
    const std::string kind = setup_.captureCard ? "Virtual TV Card " : "Virtual Camera ";
    sources.push_back({kind + std::to_string(i + 1), !setup_.captureCard});
  }
  return sources;
}

std::vector<std::string> VirtualCameraSystem::AudioSources() {
  std::vector<std::string> sources;
  for (int i = 0; i < Capped(setup_.microphones); ++i)
    sources.push_back("Virtual Microphone " + std::to_string(i + 1));
  return sources;
}

std::unique_ptr<CameraStream> VirtualCameraSystem::Open(const CameraRequest& request,
                                                        std::string* error) {
  if (!GstreamerCaptureAvailable()) {
    *error = "GStreamer or its WMV elements are missing";
    return nullptr;
  }
  if (request.video < 0 || request.video >= Capped(setup_.cameras)) {
    *error = "no such video source";
    return nullptr;
  }
  // Each camera shows its own pattern, so a test can tell which one is streaming.
  const char* patterns[] = {"ball", "smpte", "snow", "circular"};
  std::string video = "videotestsrc is-live=true pattern=" +
                      std::string(patterns[request.video % 4]) + " ! clockoverlay";
  if (setup_.controls) video += " ! videobalance";
  GstElement* audio = nullptr;
  if (request.audio >= 0 && request.audio < Capped(setup_.microphones))
    audio = MakeBin("audiotestsrc is-live=true freq=440 volume=0.5");
  return StartCameraPipeline(MakeBin(video), audio, request, error);
}

}  // namespace mervo
