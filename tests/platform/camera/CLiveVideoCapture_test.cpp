/*
 * Checks the live capture over a virtual camera system. It covers recording to a WMV file with
 * picture and tone, the preview, record and stop states, and the messages for refused starts, a
 * missing camera or a capture card. It also covers camera settings and failures reported from
 * stream threads, which the owner then passes to HandleEvent on its own thread. Each test builds
 * its capture over a fresh virtual system writing into a temporary folder, and checks the file
 * afterwards with ffprobe-based helpers. A last test records briefly from a real GStreamer camera
 * when the machine has one.
 */
#include "platform/camera/CLiveVideoCapture.h"

#include "core/VideoFrame.h"
#include "platform/camera/CameraPipeline.h"
#include "platform/camera/gstreamer/GstCameraSystem.h"
#include "platform/camera/virtual/VirtualCameraSystem.h"
#include "support/MediaFiles.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "support/VideoProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace mervo {
namespace {

using namespace std::chrono_literals;

// Counts only 640x480 frames. The counter is atomic because frames keep arriving while the test
// thread sleeps, so they come from another thread.
class CountingView final : public VideoFrameSink {
 public:
  void PresentFrame(const VideoFrame& frame) override {
    if (frame.width == 640 && frame.height == 480) ++frames;
  }
  std::atomic<int> frames{0};
};

class LiveVideoCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!GstreamerCaptureAvailable()) GTEST_SKIP() << "GStreamer lacks the WMV elements";
    if (!test::HaveFfmpeg()) GTEST_SKIP() << "ffprobe and ffmpeg are needed to read the files";
  }

  // A capture over `setup`, initialised, recording into the test's folder.
  std::unique_ptr<CLiveVideoCapture> Make(VirtualCameraSetup setup = {}) {
    // Kept in the fixture rather than in this function, so it outlives the returned capture built
    // over it.
    cameras_ = std::make_unique<VirtualCameraSystem>(setup);
    auto capture = std::make_unique<CLiveVideoCapture>(*cameras_, prompts_);
    // Init with the counting view, so the preview and recording pictures are tallied.
    capture->Init(&view_);
    capture->SetOutputPath(dir_.File("RECORD.WMV"));
    return capture;
  }

  test::TempDir dir_{"camera 录像"};
  test::ScriptedPrompts prompts_;
  CountingView view_;
  std::unique_ptr<VirtualCameraSystem> cameras_;
};

TEST_F(LiveVideoCaptureTest, RecordingOpensWholeWithEveryFrameAndTheTone) {
  auto capture = Make();
  ASSERT_EQ(capture->StartRecording(), 1);
  std::this_thread::sleep_for(3s);
  capture->StopRecording();
  // The recording runs from the moment its stream starts until the stop.
  const double length = std::chrono::duration<double>(capture->LastRecordingLength()).count();
  // A second of slack, since the length runs from the stream's start, not from the call.
  EXPECT_NEAR(length, 3.0, 1.0);
  EXPECT_TRUE(capture->LastRecordingWhole());
  EXPECT_TRUE(prompts_.Messages().empty());

  const auto probe = test::ProbeVideo(dir_.File("RECORD.WMV"));
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->videoCodec, "wmv2");
  EXPECT_EQ(probe->audioCodec, "wmav2");
  const auto duration = test::ProbeDuration(dir_.File("RECORD.WMV"));
  ASSERT_TRUE(duration);
  // The file's own duration must agree with the measured length within 0.2 s.
  EXPECT_NEAR(*duration, length, 0.2);
  // Every picture the encoder was handed comes back out of the file.
  EXPECT_GE(capture->LastRecordingFrames(), 40u);
  // Equal counts mean no picture handed to the encoder was lost in the file.
  EXPECT_EQ(uint64_t(probe->decodedFrames), capture->LastRecordingFrames());
  const auto pitch = test::ProbeTonePitch(dir_.File("RECORD.WMV"));
  ASSERT_TRUE(pitch);
  // The virtual microphone's tone must come out near 440 Hz.
  EXPECT_NEAR(*pitch, 440, 10);
  // The recording shows its picture meanwhile.
  EXPECT_GT(view_.frames.load(), 20);
}

TEST_F(LiveVideoCaptureTest, StatesFollowPreviewRecordStopPreview) {
  auto capture = Make();
  // The default setup offers one camera with this name.
  EXPECT_EQ(capture->VideoNames(), std::vector<std::string>{"Virtual Camera 1"});
  capture->StartPreview();
  EXPECT_EQ(capture->previewing(), 1);
  EXPECT_EQ(capture->recording(), 0);

  ASSERT_EQ(capture->StartRecording(), 1);
  // Recording takes over from the preview rather than running beside it.
  EXPECT_EQ(capture->previewing(), 0);
  EXPECT_EQ(capture->recording(), 1);
  // A second start changes nothing.
  EXPECT_EQ(capture->StartRecording(), 1);
  EXPECT_EQ(capture->recording(), 1);

  std::this_thread::sleep_for(500ms);
  capture->StartPreview();  // ends the recording first
  EXPECT_EQ(capture->recording(), 0);
  EXPECT_EQ(capture->previewing(), 1);
  // A recording ended by a preview is still a whole, readable file.
  EXPECT_TRUE(capture->LastRecordingWhole());
  EXPECT_TRUE(test::ProbeVideo(dir_.File("RECORD.WMV")));

  capture->StopPreview();
  EXPECT_EQ(capture->previewing(), 0);
  capture->StopRecording();  // idle: nothing happens
  EXPECT_EQ(capture->recording(), 0);
  EXPECT_TRUE(prompts_.Messages().empty());
}

TEST_F(LiveVideoCaptureTest, WithoutCameraEachRefusalIsToldOnce) {
  // Making the capture with no camera already shows one message, before any call.
  auto capture = Make({.cameras = 0});
  EXPECT_EQ(prompts_.Messages(), std::vector<std::string>{"Sorry, 您没有视频设备可以采集.\r\n\r\n"});
  EXPECT_TRUE(capture->VideoNames().empty());
  EXPECT_EQ(capture->StartRecording(), 0);
  capture->StartPreview();
  // The refused record and preview add exactly two more messages between them.
  EXPECT_EQ(prompts_.Messages(),
            (std::vector<std::string>{"Sorry, 您没有视频设备可以采集.\r\n\r\n",
                                      "视频设备未连接，不能进行此项功能！",
                                      "No video capture device was detected."}));
  EXPECT_EQ(capture->previewing(), 0);
}

TEST_F(LiveVideoCaptureTest, CameraWithoutMicrophoneRecordsPictureOnly) {
  // Without a microphone the file has a picture and no audio stream.
  auto capture = Make({.microphones = 0});
  ASSERT_EQ(capture->StartRecording(), 1);
  std::this_thread::sleep_for(1s);
  capture->StopRecording();
  EXPECT_TRUE(prompts_.Messages().empty());
  const auto probe = test::ProbeVideo(dir_.File("RECORD.WMV"));
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->videoCodec, "wmv2");
  EXPECT_EQ(probe->audioCodec, "");
  EXPECT_EQ(uint64_t(probe->decodedFrames), capture->LastRecordingFrames());
}

TEST_F(LiveVideoCaptureTest, RefusalsAndFailuresLeaveItIdle) {
  struct Case {
    const char* name;
    VirtualCameraSetup setup;
    std::function<void(CLiveVideoCapture&, const std::string&)> arrange;
    const char* message;
  };
  // Each case spoils one setting before StartRecording. The start must return 0, leave recording
  // off and show exactly that one message; every case gets its own prompts and camera system.
  const Case cases[] = {
      {"no video selected", {}, [](CLiveVideoCapture& c, const std::string&) { c.SelectVideoDevice(-1); },
       "视频设备未选择，请选择！"},
      {"no sound selected", {}, [](CLiveVideoCapture& c, const std::string&) { c.SelectAudioDevice(-1); },
       "音频设备未选择，请选择！"},
      {"missing folder", {}, [](CLiveVideoCapture& c, const std::string& dir) {
         // A path inside a folder that does not exist, so the output file cannot be set.
         c.SetOutputPath(dir + "/no such folder/Record.wmv");
       },
       "Cannot set output file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedPrompts prompts;
    VirtualCameraSystem cameras(c.setup);
    CLiveVideoCapture capture(cameras, prompts);
    capture.Init(&view_);
    c.arrange(capture, dir_.Path());
    EXPECT_EQ(capture.StartRecording(), 0);
    EXPECT_EQ(capture.recording(), 0);
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{c.message});
  }
}

TEST_F(LiveVideoCaptureTest, CaptureCardIsNoWebcamUntilStopped) {
  // A capture card still starts the preview, with a webcam warning, but no 640x480 frame reaches
  // the view in 200 ms.
  auto capture = Make({.captureCard = true});
  capture->StartPreview();
  EXPECT_EQ(prompts_.Messages(), std::vector<std::string>{"Webcam(USB) is not detected.!"});
  EXPECT_EQ(capture->previewing(), 1);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(view_.frames.load(), 0);
  capture->StopPreview();
  EXPECT_EQ(capture->previewing(), 0);
}

TEST_F(LiveVideoCaptureTest, SettingsReachTheRunningSource) {
  auto capture = Make();
  int shown = 0;
  // The callback gets the running stream, sets its first control to the maximum and reads it back.
  capture->SetSettingsDialog([&](CameraStream& stream) {
    ++shown;
    const auto controls = stream.Controls();
    ASSERT_FALSE(controls.empty());
    EXPECT_TRUE(stream.SetControl(controls[0].name, controls[0].maximum));
    EXPECT_EQ(stream.Controls()[0].value, controls[0].maximum);
  });
  capture->ShowDeviceSettings();  // nothing runs yet
  EXPECT_EQ(shown, 0);
  capture->StartPreview();
  // With the preview running, the dialog callback runs exactly once.
  capture->ShowDeviceSettings();
  EXPECT_EQ(shown, 1);
}

// Keeps the events of failed recordings as they come from the streams' threads.
class EventKeeper final : public LiveCaptureOwner {
 public:
  // Runs on the streams' threads. It appends under the lock and wakes any waiter.
  void CaptureNotify(const LiveCaptureEvent& event) override {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    came_.notify_all();
  }
  // Waits up to `wait` for the first event, then returns a copy of all events so far. An empty
  // vector means none came in time.
  std::vector<LiveCaptureEvent> WaitForEvent(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    came_.wait_for(lock, wait, [&] { return !events_.empty(); });
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable came_;
  std::vector<LiveCaptureEvent> events_;
};

TEST_F(LiveVideoCaptureTest, FailedRecordingStopsKeepsItsFileAndIsToldOnce) {
  struct Case {
    VirtualCameraFault fault;
    CameraEventKind kind;
    const char* message;
  };
  const Case cases[] = {
      {VirtualCameraFault::kDeviceLost, CameraEventKind::kDeviceLost,
       "Stopping Capture (Device Lost). Select New Capture Device"},
      {VirtualCameraFault::kError, CameraEventKind::kErrorAbort,
       "ERROR during capture, error code=80004005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    test::ScriptedPrompts prompts;
    EventKeeper owner;
    // The virtual camera fails 1500 ms after it starts.
    VirtualCameraSystem cameras({.fault = c.fault, .faultAfter = 1500ms});
    CLiveVideoCapture capture(cameras, prompts, &owner);
    capture.Init(&view_);
    capture.SetOutputPath(dir_.File("RECORD.WMV"));
    ASSERT_EQ(capture.StartRecording(), 1);

    // Waits up to ten seconds, and exactly one event must have come.
    const auto events = owner.WaitForEvent(10s);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event.kind, c.kind);
    // The failure alone does not stop the recording: its handling on the window thread does.
    EXPECT_EQ(capture.recording(), 1);
    // Handling the event stops the recording and shows its message.
    capture.HandleEvent(events[0]);
    EXPECT_EQ(capture.recording(), 0);
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{c.message});
    // The same event again belongs to a recording already stopped.
    capture.HandleEvent(events[0]);
    EXPECT_EQ(prompts.Messages().size(), 1u);

    // What came before the failure is a whole file with both streams.
    EXPECT_TRUE(capture.LastRecordingWhole());
    const auto probe = test::ProbeVideo(dir_.File("RECORD.WMV"));
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->videoCodec, "wmv2");
    EXPECT_EQ(probe->audioCodec, "wmav2");
    // At least 15 pictures are expected in about 1.5 s before the fault.
    EXPECT_GE(capture.LastRecordingFrames(), 15u);
    EXPECT_EQ(uint64_t(probe->decodedFrames), capture.LastRecordingFrames());
    const auto duration = test::ProbeDuration(dir_.File("RECORD.WMV"));
    ASSERT_TRUE(duration);
    // The file ends near the fault's 1.5 s, within 0.6 s.
    EXPECT_NEAR(*duration, 1.5, 0.6);
  }
}

TEST_F(LiveVideoCaptureTest, FullDiskStopsTheRecordingWithoutWaitingForItsEnd) {
  // Writes to /dev/full always fail for lack of space, so the file writer fails while the camera
  // keeps working.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to stand for a full disk";
  test::ScriptedPrompts prompts;
  EventKeeper owner;
  VirtualCameraSystem cameras;
  CLiveVideoCapture capture(cameras, prompts, &owner);
  capture.Init(&view_);
  capture.SetOutputPath("/dev/full");
  ASSERT_EQ(capture.StartRecording(), 1);
  const auto events = owner.WaitForEvent(10s);
  ASSERT_EQ(events.size(), 1u);
  // The writer failed, not the camera.
  EXPECT_EQ(events[0].event.kind, CameraEventKind::kErrorAbort);
  const auto started = std::chrono::steady_clock::now();
  capture.HandleEvent(events[0]);
  // Handling must return in under half of kFinishTimeout, so the stop does not wait out the failed
  // writer.
  EXPECT_LT(std::chrono::steady_clock::now() - started, CLiveVideoCapture::kFinishTimeout / 2);
  EXPECT_EQ(capture.recording(), 0);
  // Nothing could be written, so the recording is not whole.
  EXPECT_FALSE(capture.LastRecordingWhole());
  EXPECT_EQ(prompts.Messages(),
            std::vector<std::string>{"ERROR during capture, error code=80004005"});
}

TEST_F(LiveVideoCaptureTest, EventOfAnEarlierRecordingLeavesTheNextOneRunning) {
  test::ScriptedPrompts prompts;
  EventKeeper owner;
  // The fault comes early, at 300 ms, so the event arrives while the first recording runs.
  VirtualCameraSystem cameras({.fault = VirtualCameraFault::kDeviceLost, .faultAfter = 300ms});
  CLiveVideoCapture capture(cameras, prompts, &owner);
  capture.Init(&view_);
  capture.SetOutputPath(dir_.File("RECORD.WMV"));
  ASSERT_EQ(capture.StartRecording(), 1);
  const auto events = owner.WaitForEvent(10s);
  ASSERT_EQ(events.size(), 1u);
  // Stopped by the user before the event was handled, then recording again.
  capture.StopRecording();
  ASSERT_EQ(capture.StartRecording(), 1);
  // The event belongs to the first recording, so the second keeps running and no message appears.
  capture.HandleEvent(events[0]);
  EXPECT_EQ(capture.recording(), 1);
  EXPECT_TRUE(prompts.Messages().empty());
}

TEST(VirtualCameraFault, ParsesTheKindAndTheDelay) {
  struct Case {
    const char* text;
    bool ok;
    VirtualCameraFault fault;
    int ms;
  };
  // Each row gives the text, whether it parses, and the fault and delay expected afterwards. An
  // empty text is accepted with no fault, and a kind alone keeps the 2000 ms default. "kind:ms"
  // sets the delay; an empty, negative or suffixed number or an unknown kind is refused, and the
  // setup keeps its defaults.
  const Case cases[] = {
      {"", true, VirtualCameraFault::kNone, 2000},
      {"lost", true, VirtualCameraFault::kDeviceLost, 2000},
      {"error:250", true, VirtualCameraFault::kError, 250},
      {"lost:", false, VirtualCameraFault::kNone, 2000},
      {"lost:-5", false, VirtualCameraFault::kNone, 2000},
      {"lost:5s", false, VirtualCameraFault::kNone, 2000},
      {"unplug", false, VirtualCameraFault::kNone, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VirtualCameraSetup setup;
    EXPECT_EQ(ParseVirtualCameraFault(c.text, &setup), c.ok);
    EXPECT_EQ(setup.fault, c.fault);
    EXPECT_EQ(setup.faultAfter, std::chrono::milliseconds(c.ms));
  }
}

}  // namespace
}  // namespace mervo

namespace mervo {
namespace {

// The desktop's own cameras, where the machine has one.
TEST(GstCameraSystem, RecordsFromTheFirstRealCameraWhereThereIsOne) {
  if (!GstreamerCaptureAvailable()) GTEST_SKIP() << "GStreamer lacks the WMV elements";
  GstCameraSystem cameras;
  const auto sources = cameras.VideoSources();
  // Neither list of sources may exceed kMaxSources.
  EXPECT_LE(sources.size(), CameraSystem::kMaxSources);
  EXPECT_LE(cameras.AudioSources().size(), CameraSystem::kMaxSources);
  if (sources.empty()) GTEST_SKIP() << "this machine has no camera";
  test::TempDir dir("real camera");
  test::ScriptedPrompts prompts;
  CLiveVideoCapture capture(cameras, prompts);
  // No view is given, so frames are not shown anywhere.
  capture.Init(nullptr);
  capture.SetOutputPath(dir.File("Record.wmv"));
  // On a refusal, the first prompt message is printed to explain it.
  ASSERT_EQ(capture.StartRecording(), 1) << (prompts.Messages().empty() ? "" : prompts.Messages()[0]);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  capture.StopRecording();
  const auto probe = test::ProbeVideo(dir.File("Record.wmv"));
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->videoCodec, "wmv2");
  // Every picture handed to the encoder must decode back out of the file.
  EXPECT_EQ(uint64_t(probe->decodedFrames), capture.LastRecordingFrames());
}

}  // namespace
}  // namespace mervo
