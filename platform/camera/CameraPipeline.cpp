/*
 * Builds and runs one GStreamer pipeline per camera stream. The source's picture is converted,
 * scaled and rate-fixed to the request, then split by a tee: one branch ends in an appsink for the
 * preview, and, when a file is named, another goes through the WMV encoder into an ASF muxer and
 * filesink, joined by an optional WMA sound branch. The appsink callback keeps the newest sample
 * for Grab and throttles what reaches the view. A synchronous bus handler records the first error
 * or the end of stream. Build must come before Start, and Finish, also run by the destructor,
 * stops the streaming threads.
 */
#include "platform/camera/CameraPipeline.h"

#include "core/VideoFrame.h"
#include "platform/media/GstRuntime.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/colorbalance.h>
#include <gst/video/video.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace mervo {
namespace {

// How long a source may take to open and start delivering.
constexpr std::chrono::seconds kStartTimeout{5};

// Quality a user accepts for 640×480 at 15 pictures a second, and CD-like sound.
constexpr int kVideoBitRate = 1200000;
constexpr int kAudioBitRate = 128000;

// Whether `error`, posted by the video source, says the device is gone: unplugged, or no
// longer to be opened or read.
bool IsDeviceLoss(const GError* error) {
  // Only resource errors count; a null error, or one from any other domain, makes the failure a
  // plain abort.
  return error && error->domain == GST_RESOURCE_ERROR &&
         (error->code == GST_RESOURCE_ERROR_NOT_FOUND ||
          error->code == GST_RESOURCE_ERROR_OPEN_READ || error->code == GST_RESOURCE_ERROR_READ);
}

// Whether `object` is `element` or inside it (a source may be a bin of several elements).
bool IsWithin(GstObject* object, GstElement* element) {
  // The ancestor test lets an error posted by an element deep inside a source bin still count as
  // that source's.
  return element && object &&
         (object == GST_OBJECT(element) || gst_object_has_as_ancestor(object, GST_OBJECT(element)));
}

// Rewrites an encoder's output to running time, the one time base every stream of the file
// shares. Encoders put their output in segments of their own (the WMV encoder's starts 1000
// hours in) and the ASF muxers write buffer times as they come, so without this the file's
// streams would start hours apart. The segment event is replaced by a plain one from 0 to match.
class RunningTimeProbe {
 public:
  explicit RunningTimeProbe(std::atomic<uint64_t>* buffers) : buffers_(buffers) {
    // A freshly initialised time segment maps each time to itself, so buffers seen before the
    // encoder's first segment event keep their times.
    gst_segment_init(&segment_, GST_FORMAT_TIME);
  }

  void Attach(GstElement* encoder) {
    GstPad* pad = gst_element_get_static_pad(encoder, "src");
    // The probe holds a bare pointer to this object and registers no destroy notify; the pad must
    // stop streaming before the object goes, which Finish's move to NULL ensures.
    gst_pad_add_probe(pad,
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      &RunningTimeProbe::OnData, this, nullptr);
    gst_object_unref(pad);
  }

 private:
  static GstPadProbeReturn OnData(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* self = static_cast<RunningTimeProbe*>(data);
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
      // Making the buffer writable may return a copy, which is why the probe's data is replaced
      // with the returned buffer.
      GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
      GST_BUFFER_PTS(buffer) = self->ToRunningTime(GST_BUFFER_PTS(buffer));
      GST_BUFFER_DTS(buffer) = self->ToRunningTime(GST_BUFFER_DTS(buffer));
      GST_PAD_PROBE_INFO_DATA(info) = buffer;
      // Only the video probe is given a counter, so FramesRecorded counts buffers leaving the
      // video encoder.
      if (self->buffers_) self->buffers_->fetch_add(1, std::memory_order_relaxed);
      return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    // Every event other than a segment passes through untouched.
    if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT) return GST_PAD_PROBE_OK;
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(event, &segment);
    if (segment->format != GST_FORMAT_TIME) return GST_PAD_PROBE_OK;
    // The encoder's own segment is kept to convert later buffers, while downstream sees a default
    // time segment starting at 0, which matches the rewritten times.
    gst_segment_copy_into(segment, &self->segment_);
    GstSegment plain;
    gst_segment_init(&plain, GST_FORMAT_TIME);
    GstEvent* replacement = gst_event_new_segment(&plain);
    // Keeping the sequence number lets elements still match the replacement to the original
    // segment.
    gst_event_set_seqnum(replacement, gst_event_get_seqnum(event));
    // The original event is released because the probe now hands on the replacement instead.
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = replacement;
    return GST_PAD_PROBE_OK;
  }

  // A time before the segment's start (an encoder's decode time may lead) becomes 0.
  GstClockTime ToRunningTime(GstClockTime time) const {
    if (!GST_CLOCK_TIME_IS_VALID(time)) return time;
    guint64 running = 0;
    // A positive sign means the time lies at or after the segment start. For example, with a
    // segment starting at 3600 s and rate 1, a time of 3600.5 s becomes 0.5 s; a negative sign
    // yields 0.
    return gst_segment_to_running_time_full(&segment_, GST_FORMAT_TIME, time, &running) > 0
               ? running
               : 0;
  }

  std::atomic<uint64_t>* buffers_;
  GstSegment segment_;
};

class CameraPipeline final : public CameraStream {
 public:
  // Recording is decided only by a non-empty file name. Only the video probe counts buffers; the
  // audio probe is given no counter.
  explicit CameraPipeline(const CameraRequest& request)
      : recording_(!request.file.empty()),
        grey_(request.grey),
        width_(request.width),
        height_(request.height),
        framesPerSecond_(request.framesPerSecond),
        videoProbe_(&framesRecorded_),
        audioProbe_(nullptr) {
    // ref_sink turns the floating reference into one this object owns and releases in the
    // destructor.
    pipeline_ = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("camera")));
    GstBus* bus = gst_element_get_bus(pipeline_);
    // A synchronous handler runs on the thread that posts each message, so failures are seen at
    // once without a main loop popping the bus.
    gst_bus_set_sync_handler(bus, &CameraPipeline::OnBusMessage, this, nullptr);
    gst_object_unref(bus);
  }

  ~CameraPipeline() override {
    // A zero wait still sends end of stream to a recording that has not failed, but does not wait
    // for it; a stream already finished just returns its first result.
    Finish(std::chrono::milliseconds(0));
    GstBus* bus = gst_element_get_bus(pipeline_);
    // The handler is cleared before the last references go, so no later message calls into a
    // destroyed object.
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    if (balance_) gst_object_unref(balance_);
    gst_object_unref(pipeline_);
    if (lastPicture_) gst_sample_unref(lastPicture_);
  }

  bool Build(GstElement* video, GstElement* audio, const CameraRequest& request,
             std::string* error) {
    GstBin* bin = GST_BIN(pipeline_);
    // The bin takes the caller's source over; when the pipeline is released, it goes too.
    gst_bin_add(bin, video);
    video_ = video;
    // Sound is recorded only with a file; the pipeline owns the source either way.
    if (audio && recording_) gst_bin_add(bin, audio);
    else if (audio) gst_object_unref(gst_object_ref_sink(audio));
    // audio_ names only a source that is in the pipeline, which IsWithin and EndAfter rely on.
    if (!recording_) audio = nullptr;
    audio_ = audio;
    FindControls(video);
    // The tee ends this chain, so `scaled` is the split point both branches hang from.
    GstElement* scaled = Chain(bin, video,
                               {"videoconvert", "videoscale", "videorate", "capsfilter", "tee"});
    // Elements added before a failure stay in the bin and are freed with the pipeline.
    if (!scaled) return Fail(error, "the picture elements are missing");

    if (!Preview(bin, scaled)) return Fail(error, "the preview elements are missing");
    if (recording_ && !Record(bin, scaled, audio, request.file))
      return Fail(error, "the WMV, WMA or ASF elements are missing");
    return true;
  }

  bool Start(std::string* error) {
    // Start succeeds only if the state change is not refused, the pipeline actually reaches
    // PLAYING within kStartTimeout, and no error was posted meanwhile. A source that never
    // delivers leaves get_state returning ASYNC after 5 s, which counts as failure.
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE &&
        gst_element_get_state(pipeline_, nullptr, nullptr,
                              std::chrono::nanoseconds(kStartTimeout).count()) ==
            GST_STATE_CHANGE_SUCCESS &&
        !failed_)
      return true;
    // Marking the failure makes the destructor's Finish skip waiting for an end of stream.
    if (!failed_) failed_ = true;
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    // errorText_ is written by the bus handler on another thread, hence the lock.
    std::lock_guard lock(busMutex_);
    *error = errorText_.empty() ? "the source did not start" : errorText_;
    return false;
  }

  void SetView(VideoFrameSink* view, std::chrono::milliseconds interval) override {
    std::lock_guard lock(pictureMutex_);
    view_ = view;
    interval_ = interval;
    // Clearing the time of the last shown picture lets the next picture reach the new view at
    // once.
    lastShown_ = {};
  }

  std::optional<CameraPicture> Grab() override {
    GstSample* sample = nullptr;
    {
      std::lock_guard lock(pictureMutex_);
      if (!lastPicture_) return std::nullopt;
      // A reference taken under the lock lets the copy happen outside it, so the streaming thread
      // is not held up and may replace lastPicture_ meanwhile.
      sample = gst_sample_ref(lastPicture_);
    }
    std::optional<CameraPicture> picture;
    GstVideoInfo info;
    GstVideoFrame mapped;
    // Caps that do not describe a video frame, or a buffer that cannot be mapped, give no picture.
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
        gst_video_frame_map(&mapped, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
      picture = ToPicture(mapped);
      gst_video_frame_unmap(&mapped);
    }
    gst_sample_unref(sample);
    return picture;
  }

  bool WaitForPicture(std::chrono::milliseconds wait) override {
    std::unique_lock lock(pictureMutex_);
    // Returns at once when a picture already came; otherwise TakePicture's notify wakes it.
    return pictureCame_.wait_for(lock, wait, [&] { return lastPicture_ != nullptr; });
  }

  std::vector<CameraControl> Controls() override {
    std::vector<CameraControl> controls;
    // A source without a colour balance offers no controls.
    if (!balance_) return controls;
    GstColorBalance* balance = GST_COLOR_BALANCE(balance_);
    for (const GList* item = gst_color_balance_list_channels(balance); item; item = item->next) {
      auto* channel = GST_COLOR_BALANCE_CHANNEL(item->data);
      controls.push_back({channel->label, channel->min_value, channel->max_value,
                          gst_color_balance_get_value(balance, channel)});
    }
    return controls;
  }

  // Names are matched exactly against channel labels, and the first match is set; an unknown name
  // returns false.
  bool SetControl(const std::string& name, int value) override {
    if (!balance_) return false;
    GstColorBalance* balance = GST_COLOR_BALANCE(balance_);
    for (const GList* item = gst_color_balance_list_channels(balance); item; item = item->next) {
      auto* channel = GST_COLOR_BALANCE_CHANNEL(item->data);
      if (name != channel->label) continue;
      gst_color_balance_set_value(balance, channel,
                                  std::clamp(value, channel->min_value, channel->max_value));
      return true;
    }
    return false;
  }

  bool Finish(std::chrono::milliseconds wait) override {
    // Repeat calls return the first call's outcome, so the destructor's call after an explicit
    // Finish does nothing more.
    if (finished_) return finishedWhole_;
    // The length is taken before finished_ is set, because Length returns the stored value from
    // then on.
    length_ = Length();
    finished_ = true;
    finishedWhole_ = true;
    if (recording_ && !failed_) {
      // The muxer writes the file's header and sizes when the end of stream reaches it.
      gst_element_send_event(pipeline_, gst_event_new_eos());
      std::unique_lock lock(busMutex_);
      // The wait ends on the end-of-stream message or on an error; an error means the file is not
      // whole, as does running out of time.
      finishedWhole_ = busChanged_.wait_for(lock, wait, [&] { return ended_ || failed_; }) &&
                       !failed_;
    } else if (recording_ && failedAtSource_) {
      // A failed source sends nothing more, and the end of stream sent to a pipeline travels
      // through its sources; it is handed to what follows each source instead, so the encoders
      // and the muxer, which still work, write the file out.
      for (GstElement* source : {video_, audio_}) EndAfter(source);
      std::unique_lock lock(busMutex_);
      finishedWhole_ = busChanged_.wait_for(lock, wait, [&] { return ended_; });
    } else if (recording_) {
      // The writing itself failed, so no end of stream can finish the file and nothing is waited
      // for.
      finishedWhole_ = false;
    }
    // Going to NULL joins the streaming threads, so no callback outlives the stream.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    return finishedWhole_;
  }

  std::chrono::nanoseconds Length() override {
    if (finished_) return length_;
    // Before the pipeline has a clock, the stored length, still 0, is returned.
    GstClock* clock = gst_element_get_clock(pipeline_);
    if (!clock) return length_;
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    const GstClockTime base = gst_element_get_base_time(pipeline_);
    // Clock time minus base time is the pipeline's running time; the guard keeps a base ahead of
    // the clock from wrapping.
    return std::chrono::nanoseconds(now > base ? now - base : 0);
  }

  uint64_t FramesRecorded() const override {
    return framesRecorded_.load(std::memory_order_relaxed);
  }

  void SetEventHandler(CameraEventHandler handler) override {
    // A handler set after a failure is called once with the stored event, outside the lock so it
    // may call back into the stream.
    std::optional<CameraEvent> missed;
    {
      std::lock_guard lock(busMutex_);
      handler_ = handler;
      missed = event_;
    }
    if (missed && handler) handler(*missed);
  }

 private:
  // Returning false lets callers fail and set the reason in one statement.
  static bool Fail(std::string* error, const char* why) {
    *error = why;
    return false;
  }

  // Makes the named elements, adds them to `bin` and links them after `from`; the last one, or
  // null when one is missing.
  GstElement* Chain(GstBin* bin, GstElement* from, std::initializer_list<const char*> names) {
    GstElement* previous = from;
    for (const char* name : names) {
      GstElement* element = gst_element_factory_make(name, nullptr);
      // A missing element factory gives null; elements already added stay in the bin.
      if (!element) return nullptr;
      gst_bin_add(bin, element);
      // Each element is configured before linking, so a capsfilter's caps already restrict the
      // link.
      Configure(name, element);
      if (!gst_element_link(previous, element)) return nullptr;
      previous = element;
    }
    return previous;
  }

  void Configure(std::string_view name, GstElement* element) {
    // Only the first capsfilter made through Chain gets the request's picture caps; the sound
    // branch's capsfilter in Record is later and has its caps set there.
    if (name == "capsfilter" && !capsSet_) {
      // The first capsfilter of a chain fixes the picture; later ones are set by their maker.
      capsSet_ = true;
      GstCaps* caps = gst_caps_new_simple(
          "video/x-raw", "width", G_TYPE_INT, width_, "height", G_TYPE_INT, height_,
          "framerate", GST_TYPE_FRACTION, framesPerSecond_, 1, "pixel-aspect-ratio",
          GST_TYPE_FRACTION, 1, 1, nullptr);
      // A grey request fixes the raw format to GRAY8; otherwise the format is left to negotiation.
      if (grey_) gst_caps_set_simple(caps, "format", G_TYPE_STRING, "GRAY8", nullptr);
      g_object_set(element, "caps", caps, nullptr);
      gst_caps_unref(caps);
    } else if (name == "queue") {
      // Room for a few seconds, so the encoder's pace never holds the picture back.
      g_object_set(element, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time",
                   guint64(3 * GST_SECOND), nullptr);
    } else if (name == "avenc_wmv2") {
      g_object_set(element, "bitrate", kVideoBitRate, nullptr);
    } else if (name == "avenc_wmav2") {
      g_object_set(element, "bitrate", kAudioBitRate, nullptr);
    }
  }

  bool Preview(GstBin* bin, GstElement* tee) {
    // The queue after the tee gives this branch its own streaming thread, so the preview and the
    // recording do not wait on each other.
    GstElement* convert = Chain(bin, tee, {"queue", "videoconvert"});
    if (!convert) return false;
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!sink) return false;
    // BGRx gives four bytes per pixel, the layout ToPicture and the view read.
    GstCaps* caps = gst_caps_from_string("video/x-raw,format=BGRx");
    // The preview never holds the pipeline: it keeps only the newest picture.
    g_object_set(sink, "caps", caps, "sync", FALSE, "max-buffers", 1, "drop", TRUE,
                 "enable-last-sample", FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &CameraPipeline::OnPicture;
    // The callback gets this object without a destroy notify; it stops when the pipeline goes to
    // NULL.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    gst_bin_add(bin, sink);
    return gst_element_link(convert, sink);
  }

  bool Record(GstBin* bin, GstElement* tee, GstElement* audio, const std::string& file) {
    GstElement* mux = gst_element_factory_make("avmux_asf", nullptr);
    GstElement* out = gst_element_factory_make("filesink", nullptr);
    if (!mux || !out) return false;
    g_object_set(out, "location", file.c_str(), nullptr);
    gst_bin_add_many(bin, mux, out, nullptr);
    // The muxer feeds the filesink named by the request; both belong to the bin even if linking
    // fails.
    if (!gst_element_link(mux, out)) return false;

    // The video branch starts at the tee, like the preview.
    GstElement* video = Chain(bin, tee, {"queue", "videoconvert", "avenc_wmv2"});
    if (!video) return false;
    videoProbe_.Attach(video);
    if (!gst_element_link(video, mux)) return false;
    // Without a sound source the file holds only video.
    if (!audio) return true;

    GstElement* sound = Chain(bin, audio, {"audioconvert", "audioresample", "capsfilter"});
    if (!sound) return false;
    // Stereo at 44100 Hz is forced here because Configure only sets caps on the first capsfilter.
    GstCaps* caps = gst_caps_from_string("audio/x-raw,rate=44100,channels=2");
    g_object_set(sound, "caps", caps, nullptr);
    gst_caps_unref(caps);
    GstElement* encoder = Chain(bin, sound, {"queue", "audioconvert", "avenc_wmav2"});
    if (!encoder) return false;
    audioProbe_.Attach(encoder);
    return gst_element_link(encoder, mux);
  }

  void FindControls(GstElement* video) {
    // A source that is itself a colour balance is referenced directly; a bin is searched for its
    // first child with the interface. Either way balance_ holds a reference released in the
    // destructor.
    if (GST_IS_COLOR_BALANCE(video))
      balance_ = GST_ELEMENT(gst_object_ref(video));
    else if (GST_IS_BIN(video))
      balance_ = gst_bin_get_by_interface(GST_BIN(video), GST_TYPE_COLOR_BALANCE);
  }

  CameraPicture ToPicture(const GstVideoFrame& mapped) const {
    CameraPicture picture;
    picture.width = GST_VIDEO_FRAME_WIDTH(&mapped);
    picture.height = GST_VIDEO_FRAME_HEIGHT(&mapped);
    // The depth follows the request's grey flag, not the mapped frame's format.
    picture.bitsPerPixel = grey_ ? 8 : 24;
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0);
    const auto* data = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0));
    // Each source pixel is four BGRx bytes: a colour picture keeps B, G, R and drops x, a grey one
    // keeps only B.
    const int bytes = picture.bitsPerPixel / 8;
    picture.pixels.resize(size_t(picture.width) * picture.height * bytes);
    uint8_t* to = picture.pixels.data();
    for (int y = 0; y < picture.height; ++y) {
      // Rows are addressed by the plane stride, which may exceed four times the width; the output
      // is packed tightly.
      const uint8_t* row = data + size_t(y) * stride;
      for (int x = 0; x < picture.width; ++x, row += 4) {
        // A grey source converted to BGRx has equal channels; one of them is the grey.
        for (int c = 0; c < bytes; ++c) *to++ = row[c];
      }
    }
    return picture;
  }

  void TakePicture(GstSample* sample) {
    std::lock_guard lock(pictureMutex_);
    // The pulled sample's reference passes to lastPicture_; the previous one is released.
    if (lastPicture_) gst_sample_unref(lastPicture_);
    lastPicture_ = sample;
    pictureCame_.notify_all();
    if (!view_) return;
    const auto now = std::chrono::steady_clock::now();
    // A zero lastShown_ means nothing was shown yet. With a 66 ms interval, pictures arriving at
    // 0, 40 and 70 ms are shown, skipped and shown.
    if (lastShown_ != std::chrono::steady_clock::time_point{} && now - lastShown_ < interval_)
      return;
    lastShown_ = now;
    GstVideoInfo info;
    GstVideoFrame mapped;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) ||
        !gst_video_frame_map(&mapped, &info, gst_sample_get_buffer(sample), GST_MAP_READ))
      return;
    // The frame is presented on the streaming thread while pictureMutex_ is held, so SetView waits
    // for a presentation in progress, and once it returns the old view gets no more frames.
    view_->PresentFrame({GST_VIDEO_FRAME_WIDTH(&mapped), GST_VIDEO_FRAME_HEIGHT(&mapped),
                         GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0),
                         static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0))});
    gst_video_frame_unmap(&mapped);
  }

  static GstFlowReturn OnPicture(GstAppSink* sink, gpointer self) {
    // Returning OK even when no sample could be pulled keeps the stream running.
    if (GstSample* sample = gst_app_sink_pull_sample(sink))
      static_cast<CameraPipeline*>(self)->TakePicture(sample);
    return GST_FLOW_OK;
  }

  // Sends end of stream into the element that follows `source`.
  static void EndAfter(GstElement* source) {
    if (!source) return;
    GstPad* out = gst_element_get_static_pad(source, "src");
    if (!out) return;
    if (GstPad* next = gst_pad_get_peer(out)) {
      // The end of stream goes into the next element's sink pad, past the failed source.
      gst_pad_send_event(next, gst_event_new_eos());
      gst_object_unref(next);
    }
    gst_object_unref(out);
  }

  static GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* self = static_cast<CameraPipeline*>(data);
    // Every other message type is dropped without effect.
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR ||
        GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
      CameraEventHandler handler;
      std::optional<CameraEvent> event;
      {
        std::lock_guard lock(self->busMutex_);
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
          // End of stream only wakes Finish; it is never reported as an event.
          self->ended_ = true;
        } else if (!self->failed_) {
          // Only the first failure counts; the ones it sets off downstream say nothing new.
          GError* error = nullptr;
          gst_message_parse_error(message, &error, nullptr);
          GstObject* from = GST_MESSAGE_SRC(message);
          const bool fromVideo = IsWithin(from, self->video_);
          // failedAtSource_ is written before failed_, so a reader that sees failed_ also sees
          // which kind of failure it was.
          self->failedAtSource_ = fromVideo || IsWithin(from, self->audio_);
          // Only a resource loss posted from within the video source is a lost device; a sound
          // source's or any other failure is an abort.
          const CameraEventKind kind = fromVideo && IsDeviceLoss(error)
                                           ? CameraEventKind::kDeviceLost
                                           : CameraEventKind::kErrorAbort;
          self->event_ = CameraEvent{kind, error ? error->message : "unknown error"};
          self->errorText_ = self->event_->text;
          if (error) g_error_free(error);
          self->failed_ = true;
          event = self->event_;
          handler = self->handler_;
        }
        self->busChanged_.notify_all();
      }
      // The handler runs outside the lock, on the thread that posted the error.
      if (event && handler) handler(*event);
    }
    // Nobody pops the bus; dropping keeps its queue from growing while the camera runs.
    return GST_BUS_DROP;
  }

  GstElement* pipeline_ = nullptr;
  GstElement* balance_ = nullptr;  // the source's picture settings, when it has them
  const bool recording_;
  const bool grey_;
  const int width_;
  const int height_;
  const int framesPerSecond_;
  bool capsSet_ = false;
  bool finished_ = false;
  std::chrono::nanoseconds length_{0};
  bool finishedWhole_ = false;
  std::atomic<uint64_t> framesRecorded_{0};
  RunningTimeProbe videoProbe_;
  RunningTimeProbe audioProbe_;

  std::mutex pictureMutex_;
  std::condition_variable pictureCame_;
  VideoFrameSink* view_ = nullptr;
  std::chrono::milliseconds interval_{0};
  std::chrono::steady_clock::time_point lastShown_{};
  GstSample* lastPicture_ = nullptr;

  std::mutex busMutex_;
  std::condition_variable busChanged_;
  bool ended_ = false;
  std::atomic<bool> failed_{false};
  std::atomic<bool> failedAtSource_{false};  // set before failed_
  std::string errorText_;
  std::optional<CameraEvent> event_;
  CameraEventHandler handler_;
  GstElement* video_ = nullptr;  // the sources, held by the pipeline
  GstElement* audio_ = nullptr;
};

}  // namespace

bool GstreamerCaptureAvailable() {
  // The answer is computed on the first call only; later calls return it without checking again.
  static const bool available = [] {
    if (!InitGstreamer()) return false;
    for (const char* name : {"avenc_wmv2", "avenc_wmav2", "avmux_asf", "appsink", "tee",
                             "videoconvert", "videoscale", "videorate", "audioconvert",
                             "audioresample"})
      if (!HasGstElement(name)) return false;
    return true;
  }();
  return available;
}

std::unique_ptr<CameraStream> StartCameraPipeline(GstElement* video, GstElement* audio,
                                                  const CameraRequest& request,
                                                  std::string* error) {
  if (!video) {
    // The sound source is released here because the function takes both sources over even when it
    // fails.
    if (audio) gst_object_unref(gst_object_ref_sink(audio));
    *error = "the video source cannot be made";
    return nullptr;
  }
  auto pipeline = std::make_unique<CameraPipeline>(request);
  // On failure the unique_ptr destroys the pipeline, whose destructor stops it and frees every
  // element added so far.
  if (!pipeline->Build(video, audio, request, error) || !pipeline->Start(error)) return nullptr;
  return pipeline;
}

}  // namespace mervo
