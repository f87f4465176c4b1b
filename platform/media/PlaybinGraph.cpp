#include "platform/media/PlaybinGraph.h"

#include "core/VideoFrame.h"
#include "platform/media/MediaGraph.h"
#include "platform/media/MediaSoundFile.h"
#include "platform/media/GstRuntime.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <mutex>

namespace mervo {
namespace {

// How long rendering a file may take to read its headers and decode its first picture.
constexpr std::chrono::seconds kRenderTimeout{10};

// playbin's flags: video, audio and soft volume; no subtitles or visualisations, whose
// overlays would cost time on every picture.
constexpr guint kPlayFlags = 0x1 | 0x2 | 0x10;

GstClockTime ToClockTime(int64_t units) { return static_cast<GstClockTime>(units) * 100; }
int64_t ToUnits(gint64 nanoseconds) { return nanoseconds / 100; }

class PlaybinGraph final : public MediaGraph {
 public:
  PlaybinGraph(GstElement* playbin, MediaSoundOut sound, std::shared_ptr<MediaSoundFile> file)
      : playbin_(playbin), soundFile_(std::move(file)) {
    g_object_set(playbin_, "flags", kPlayFlags, nullptr);
    g_object_set(playbin_, "video-sink", MakeVideoSink(), nullptr);
    g_object_set(playbin_, "audio-sink", MakeSoundSink(sound), nullptr);
    GstBus* bus = gst_element_get_bus(playbin_);
    gst_bus_set_sync_handler(bus, &PlaybinGraph::OnBusMessage, this, nullptr);
    gst_object_unref(bus);
  }

  ~PlaybinGraph() override {
    // Going to NULL joins the streaming threads, so no callback outlives the graph.
    gst_element_set_state(playbin_, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(playbin_);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(playbin_);
    if (lastPicture_) gst_sample_unref(lastPicture_);
  }

  bool RenderFile(const std::string& uri) override {
    if (rendered_) return false;
    g_object_set(playbin_, "uri", uri.c_str(), nullptr);
    failed_ = false;
    GstStateChangeReturn change = gst_element_set_state(playbin_, GST_STATE_PAUSED);
    if (change == GST_STATE_CHANGE_ASYNC) {
      change = gst_element_get_state(playbin_, nullptr, nullptr,
                                     std::chrono::nanoseconds(kRenderTimeout).count());
    }
    if (change == GST_STATE_CHANGE_FAILURE || change == GST_STATE_CHANGE_ASYNC || failed_) {
      gst_element_set_state(playbin_, GST_STATE_NULL);
      return false;
    }
    rendered_ = true;
    started_ = false;
    return true;
  }

  bool Run() override { return Start(GST_STATE_PLAYING); }
  bool Pause() override { return Start(GST_STATE_PAUSED); }

  bool Stop() override {
    started_ = false;
    ended_ = false;
    seekTarget_.reset();
    if (!rendered_) return true;
    return gst_element_set_state(playbin_, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
  }

  std::optional<GraphState> State(std::chrono::milliseconds wait) override {
    // A graph that was rendered (and prerolled) but never started is what the engine calls
    // stopped: it holds its file and shows its first picture, but nothing runs.
    if (!rendered_ || !started_) return GraphState::kStopped;
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    const GstStateChangeReturn result =
        gst_element_get_state(playbin_, &current, &pending,
                              std::chrono::nanoseconds(wait).count());
    if (result == GST_STATE_CHANGE_FAILURE) return std::nullopt;
    const GstState state =
        result == GST_STATE_CHANGE_ASYNC && pending != GST_STATE_VOID_PENDING ? pending : current;
    switch (state) {
      case GST_STATE_PLAYING:
        return GraphState::kRunning;
      case GST_STATE_PAUSED:
        return GraphState::kPaused;
      default:
        return GraphState::kStopped;
    }
  }

  std::optional<int64_t> CurrentPosition() override {
    if (!rendered_) return std::nullopt;
    // At the end of the file the sinks may report the time of the last sample's start; the
    // engine's callers detect the end by the position reaching the duration.
    if (ended_) return Duration();
    // Until a seek has landed the sinks still report where they were; the position is where
    // the seek goes, so a poller (the pages' slider) never sees it jump back.
    if (seekTarget_) {
      if (gst_element_get_state(playbin_, nullptr, nullptr, 0) == GST_STATE_CHANGE_ASYNC)
        return seekTarget_;
      seekTarget_.reset();
    }
    gint64 position = 0;
    if (!gst_element_query_position(playbin_, GST_FORMAT_TIME, &position)) return std::nullopt;
    return ToUnits(position);
  }

  std::optional<int64_t> Duration() override {
    if (!rendered_) return std::nullopt;
    gint64 duration = 0;
    if (!gst_element_query_duration(playbin_, GST_FORMAT_TIME, &duration) || duration < 0)
      return std::nullopt;
    return ToUnits(duration);
  }

  bool SetPositions(int64_t current, uint32_t currentFlags, int64_t, uint32_t) override {
    if (!rendered_ || !(currentFlags & kSeekAbsolutePositioning) || current < 0) return false;
    // A key-frame seek is only a hint: asfdemux snaps it by the file's index, which in many
    // ASF files points a second or more before the time asked for, so the graph always lands
    // on the time itself (it decodes from the key frame before it).
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (!gst_element_seek_simple(playbin_, GST_FORMAT_TIME, flags, ToClockTime(current)))
      return false;
    ended_ = false;
    seekTarget_ = current;
    return true;
  }

  void SetVideoSink(VideoFrameSink* sink) override {
    std::lock_guard lock(pictureMutex_);
    videoSink_ = sink;
    if (videoSink_ && lastPicture_) Present(lastPicture_);
  }

  void SetEventFunction(std::function<void()> event) override {
    std::lock_guard lock(eventMutex_);
    event_ = std::move(event);
  }

 private:
  bool Start(GstState state) {
    if (!rendered_) return false;
    if (gst_element_set_state(playbin_, state) == GST_STATE_CHANGE_FAILURE) return false;
    started_ = true;
    return true;
  }

  GstElement* MakeVideoSink() {
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    GstCaps* caps = gst_caps_from_string("video/x-raw,format=BGRx");
    g_object_set(sink, "caps", caps, "sync", TRUE, "max-buffers", 2, "drop", TRUE,
                 "enable-last-sample", FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_preroll = &PlaybinGraph::OnPreroll;
    callbacks.new_sample = &PlaybinGraph::OnPicture;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    return sink;
  }

  GstElement* MakeSoundSink(MediaSoundOut sound) {
    if (sound == MediaSoundOut::kSystem) return gst_element_factory_make("autoaudiosink", nullptr);
    if (sound == MediaSoundOut::kDiscard || !soundFile_) {
      GstElement* sink = gst_element_factory_make("fakesink", nullptr);
      g_object_set(sink, "sync", TRUE, nullptr);
      return sink;
    }
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    GstCaps* caps = gst_caps_from_string(
        "audio/x-raw,format=S16LE,layout=interleaved,rate=44100,channels=2");
    g_object_set(sink, "caps", caps, "sync", TRUE, "enable-last-sample", FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &PlaybinGraph::OnSound;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    return sink;
  }

  // Called with pictureMutex_ held.
  void Present(GstSample* sample) {
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) return;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoFrame mapped;
    if (!gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ)) return;
    const VideoFrame frame{GST_VIDEO_FRAME_WIDTH(&mapped), GST_VIDEO_FRAME_HEIGHT(&mapped),
                           GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0),
                           static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0))};
    videoSink_->PresentFrame(frame);
    gst_video_frame_unmap(&mapped);
  }

  void TakePicture(GstSample* sample) {
    std::lock_guard lock(pictureMutex_);
    if (lastPicture_) gst_sample_unref(lastPicture_);
    lastPicture_ = sample;
    if (videoSink_) Present(sample);
  }

  static GstFlowReturn OnPreroll(GstAppSink* sink, gpointer self) {
    if (GstSample* sample = gst_app_sink_pull_preroll(sink))
      static_cast<PlaybinGraph*>(self)->TakePicture(sample);
    return GST_FLOW_OK;
  }

  static GstFlowReturn OnPicture(GstAppSink* sink, gpointer self) {
    if (GstSample* sample = gst_app_sink_pull_sample(sink))
      static_cast<PlaybinGraph*>(self)->TakePicture(sample);
    return GST_FLOW_OK;
  }

  static GstFlowReturn OnSound(GstAppSink* sink, gpointer self) {
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_OK;
    GstMapInfo map;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      static_cast<PlaybinGraph*>(self)->soundFile_->Write(map.data, map.size);
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
  }

  static GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* self = static_cast<PlaybinGraph*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) self->ended_ = true;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) self->failed_ = true;
    {
      std::lock_guard lock(self->eventMutex_);
      if (self->event_) self->event_();
    }
    // Nobody pops the bus; dropping keeps its queue from growing for the life of the graph.
    return GST_BUS_DROP;
  }

  GstElement* playbin_;
  std::shared_ptr<MediaSoundFile> soundFile_;
  bool rendered_ = false;
  bool started_ = false;
  std::optional<int64_t> seekTarget_;  // the last seek, until it has landed
  std::atomic<bool> ended_{false};
  std::atomic<bool> failed_{false};

  std::mutex pictureMutex_;
  VideoFrameSink* videoSink_ = nullptr;
  GstSample* lastPicture_ = nullptr;

  std::mutex eventMutex_;
  std::function<void()> event_;
};

}  // namespace

bool GstreamerPlaybackAvailable() {
  static const bool available = InitGstreamer() && HasGstElement("playbin") && HasGstElement("appsink");
  return available;
}

std::unique_ptr<MediaGraph> MakePlaybinGraph(MediaSoundOut sound,
                                             std::shared_ptr<MediaSoundFile> file) {
  if (!GstreamerPlaybackAvailable()) return nullptr;
  GstElement* playbin = gst_element_factory_make("playbin", nullptr);
  if (!playbin) return nullptr;
  return std::make_unique<PlaybinGraph>(GST_ELEMENT(gst_object_ref_sink(playbin)), sound,
                                        std::move(file));
}

}  // namespace mervo
