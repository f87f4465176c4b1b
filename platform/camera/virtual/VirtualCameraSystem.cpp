/*
 * Provides fake cameras and microphones built from GStreamer test sources, and can make a
 * recording's camera fail on cue. Source lists come only from the setup, with counts clamped to
 * 0..kMaxSources, so nothing is held between calls. Open builds a video bin and, when asked, a
 * tone bin. The video bin holds a test pattern and clock overlay, plus videobalance when controls
 * are on. Open attaches a FaultProbe to the video bin when a file is requested and a fault is set,
 * then hands both bins to StartCameraPipeline.
 */
#include "platform/camera/virtual/VirtualCameraSystem.h"

#include "platform/camera/CameraPipeline.h"

#include <gst/gst.h>

#include <algorithm>
#include <charconv>
#include <optional>

namespace mervo {
namespace {

// TRUE ghosts the bin's unlinked pads, so the bin exposes the pad its last element leaves open.
// Parse error details are discarded.
GstElement* MakeBin(const std::string& description) {
  GError* error = nullptr;
  GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
  if (error) g_error_free(error);
  return bin;
}

// Makes a recording's camera fail as the setup asks, on its streaming thread.
class FaultProbe {
 public:
  FaultProbe(VirtualCameraFault fault, std::chrono::milliseconds after)
      : fault_(fault), after_(after) {}

  static void Attach(GstElement* source, VirtualCameraFault fault,
                     std::chrono::milliseconds after) {
    GstPad* pad = gst_element_get_static_pad(source, "src");
    if (!pad) return;
    // The FaultProbe is heap-allocated and owned by the probe. The destroy function deletes it
    // when GStreamer drops the probe.
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &FaultProbe::OnBuffer,
                      new FaultProbe(fault, after),
                      [](gpointer probe) { delete static_cast<FaultProbe*>(probe); });
    gst_object_unref(pad);
  }

 private:
  static GstPadProbeReturn OnBuffer(GstPad* pad, GstPadProbeInfo*, gpointer data) {
    auto* self = static_cast<FaultProbe*>(data);
    // Once the fault has fired, every later buffer is dropped, so the stream delivers nothing
    // more.
    if (self->failed_) return GST_PAD_PROBE_DROP;
    const auto now = std::chrono::steady_clock::now();
    if (!self->first_) self->first_ = now;
    // With after_ = 2000 ms, the first buffer at time t sets first_. Buffers before t + 2 s pass,
    // and the first one at or after t + 2 s posts the error and is dropped.
    if (now - *self->first_ < self->after_) return GST_PAD_PROBE_OK;
    self->failed_ = true;
    // The error is posted from the source element, so it reaches the bus as if the device itself
    // failed.
    GstElement* source = gst_pad_get_parent_element(pad);
    if (self->fault_ == VirtualCameraFault::kDeviceLost)
      GST_ELEMENT_ERROR(source, RESOURCE, READ, ("The virtual camera was unplugged."), (nullptr));
    else
      GST_ELEMENT_ERROR(source, STREAM, FAILED, ("The virtual camera failed."), (nullptr));
    gst_object_unref(source);
    return GST_PAD_PROBE_DROP;
  }

  const VirtualCameraFault fault_;
  const std::chrono::milliseconds after_;
  std::optional<std::chrono::steady_clock::time_point> first_;
  bool failed_ = false;
};

// For example, cameras = -3 yields no sources, and a count above kMaxSources lists only
// kMaxSources.
int Capped(int count) { return std::clamp(count, 0, int(CameraSystem::kMaxSources)); }

}  // namespace

bool ParseVirtualCameraFault(const std::string& text, VirtualCameraSetup* setup) {
  // An empty text succeeds without touching setup, so the default fault and delay remain.
  if (text.empty()) return true;
  const size_t colon = text.find(':');
  const std::string kind = text.substr(0, colon);
  VirtualCameraFault fault;
  if (kind == "lost") fault = VirtualCameraFault::kDeviceLost;
  else if (kind == "error") fault = VirtualCameraFault::kError;
  else return false;
  // Without a ":ms" suffix the delay already in setup is kept, e.g. "error" keeps 2000 ms.
  std::chrono::milliseconds after = setup->faultAfter;
  if (colon != std::string::npos) {
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    long long ms = 0;
    const auto [end, result] = std::from_chars(first, last, ms);
    // Each of these is rejected: "lost:", "lost:12x" and "lost:-5". On rejection setup is left
    // unchanged, because it is only written after every check passes.
    if (result != std::errc() || end != last || first == last || ms < 0) return false;
    after = std::chrono::milliseconds(ms);
  }
  setup->fault = fault;
  setup->faultAfter = after;
  return true;
}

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
  // The index is checked against the clamped count, so it is non-negative below and the pattern
  // index stays in range.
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
  GstElement* source = MakeBin(video);
  // Only requests that write a file get the probe, so previews never fail. A bin that failed to
  // parse is passed on as null.
  if (source && !request.file.empty() && setup_.fault != VirtualCameraFault::kNone)
    FaultProbe::Attach(source, setup_.fault, setup_.faultAfter);
  return StartCameraPipeline(source, audio, request, error);
}

}  // namespace mervo
