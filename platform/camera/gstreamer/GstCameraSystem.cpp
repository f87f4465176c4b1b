/*
 * Lists capture devices through GStreamer's device monitor and opens a chosen video and audio pair
 * as a camera pipeline. Each listing call releases the devices kept from the previous call and
 * keeps new references in video_ or audio_. Open's indices therefore point into the lists most
 * recently returned by VideoSources and AudioSources. The destructor releases both. A video device
 * counts as a camera unless its V4L2 capabilities carry the tuner bit.
 */
#include "platform/camera/gstreamer/GstCameraSystem.h"

#include "platform/camera/CameraPipeline.h"

#include <gst/gst.h>

namespace mervo {
namespace {

// V4L2's capability bit of a device with a tuner: a TV or analog capture card.
constexpr guint64 kV4l2Tuner = 0x00010000;

std::string DisplayName(GstDevice* device) {
  gchar* name = gst_device_get_display_name(device);
  std::string text = name ? name : "";
  g_free(name);
  return text;
}

bool IsCamera(GstDevice* device) {
  GstStructure* properties = gst_device_get_properties(device);
  // Without properties the device cannot be ruled out, so it counts as a camera.
  if (!properties) return true;
  bool camera = true;
  // The capability set may come as a string or as an unsigned integer. The string is parsed with
  // base 0, so a 0x prefix reads as hex. A device with neither form counts as a camera.
  if (const gchar* caps = gst_structure_get_string(properties, "v4l2.device.capabilities"))
    camera = !(g_ascii_strtoull(caps, nullptr, 0) & kV4l2Tuner);
  else if (guint value = 0; gst_structure_get_uint(properties, "v4l2.device.capabilities", &value))
    camera = !(value & kV4l2Tuner);
  gst_structure_free(properties);
  return camera;
}

}  // namespace

GstCameraSystem::~GstCameraSystem() {
  Release(video_);
  Release(audio_);
}

std::string_view GstCameraSystem::BackendName() const { return "gstreamer"; }

void GstCameraSystem::Release(std::vector<GstDevice*>& devices) {
  for (GstDevice* device : devices) gst_object_unref(device);
  devices.clear();
}

std::vector<GstDevice*> GstCameraSystem::Monitor(const char* deviceClass) {
  std::vector<GstDevice*> devices;
  if (!GstreamerCaptureAvailable()) return devices;
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, deviceClass, nullptr);
  // If the monitor does not start, the list comes back empty.
  if (gst_device_monitor_start(monitor)) {
    GList* found = gst_device_monitor_get_devices(monitor);
    for (GList* item = found; item; item = item->next) {
      auto* device = GST_DEVICE(item->data);
      // The returned list hands over one reference per device. The first kMaxSources are kept and
      // the rest are released at once, so g_list_free only frees the list cells.
      if (devices.size() < kMaxSources)
        devices.push_back(device);
      else
        gst_object_unref(device);
    }
    g_list_free(found);
    gst_device_monitor_stop(monitor);
  }
  gst_object_unref(monitor);
  return devices;
}

std::vector<CameraSource> GstCameraSystem::VideoSources() {
  Release(video_);
  video_ = Monitor("Video/Source");
  std::vector<CameraSource> sources;
  for (GstDevice* device : video_) sources.push_back({DisplayName(device), IsCamera(device)});
  return sources;
}

std::vector<std::string> GstCameraSystem::AudioSources() {
  Release(audio_);
  audio_ = Monitor("Audio/Source");
  std::vector<std::string> sources;
  for (GstDevice* device : audio_) sources.push_back(DisplayName(device));
  return sources;
}

std::unique_ptr<CameraStream> GstCameraSystem::Open(const CameraRequest& request,
                                                    std::string* error) {
  // Any index counts as out of range here if it is from an older list or if VideoSources has not
  // run yet.
  if (request.video < 0 || size_t(request.video) >= video_.size()) {
    *error = "no such video source";
    return nullptr;
  }
  GstElement* audio = nullptr;
  // An audio index that is negative or out of range opens the video alone rather than failing.
  if (request.audio >= 0 && size_t(request.audio) < audio_.size())
    audio = gst_device_create_element(audio_[request.audio], nullptr);
  return StartCameraPipeline(gst_device_create_element(video_[request.video], nullptr), audio,
                             request, error);
}

}  // namespace mervo
