/*
 * Tests CVideoRecordCapture against a virtual camera system, scripted prompts and a fake window
 * host. FakeHost records every window call and counts presented frames, and ReadBmpHeader pulls
 * the size and depth out of grabbed files. Each test builds its capture through Make from the
 * fixture's cameras and prompts. The static CaptureWindowOpen and OpenCapture show one capture
 * window shared by all instances, so a second instance must ask before taking the camera. The
 * tests cover listing drivers, running with no camera, connecting, previewing, grabbing, switching
 * instances and the source dialog.
 */
#include "platform/camera/CVideoRecordCapture.h"

#include "core/VideoFrame.h"
#include "platform/camera/CameraPipeline.h"
#include "platform/camera/virtual/VirtualCameraSystem.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace mervo {
namespace {

class FakeHost final : public CaptureWindowHost, public VideoFrameSink {
 public:
  // Returns itself as the sink, so frames presented into the window are counted on the same object
  // the test inspects; rect is overwritten on every create and move.
  VideoFrameSink* CreateCaptureWindow(int x, int y, int width, int height) override {
    exists = true;
    rect = {x, y, width, height};
    return this;
  }
  void MoveCaptureWindow(int x, int y, int width, int height) override {
    rect = {x, y, width, height};
  }
  void ShowCaptureWindow(bool on) override {
    shown = on;
    // Only hiding is counted, which lets a test check that a dialog hid the window exactly once.
    if (!on) ++hidden;
  }
  void DestroyCaptureWindow() override { exists = shown = false; }
  void PresentFrame(const VideoFrame&) override { ++frames; }

  bool exists = false;
  bool shown = false;
  int hidden = 0;
  std::array<int, 4> rect{};
  // Atomic because the test reads it in a polling loop while previews are presented.
  std::atomic<int> frames{0};
};

struct BmpHeader {
  int width = 0, height = 0, bits = 0;
};

// Reads the BMP info header: 32-bit width at byte 18, height at 22 and the 16-bit bit count at 28.
// Input shorter than the 54-byte file and info headers, or not starting with "BM", gives all
// zeros, so a missing or bad file fails the expectations instead of being read out of range.
BmpHeader ReadBmpHeader(const std::string& bytes) {
  BmpHeader header;
  if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return header;
  std::memcpy(&header.width, bytes.data() + 18, 4);
  std::memcpy(&header.height, bytes.data() + 22, 4);
  uint16_t bits = 0;
  std::memcpy(&bits, bytes.data() + 28, 2);
  header.bits = bits;
  return header;
}

class VideoRecordCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here stops every test before the fixture's capture is used.
    if (!GstreamerCaptureAvailable()) GTEST_SKIP() << "GStreamer lacks the capture elements";
  }
  std::unique_ptr<CVideoRecordCapture> Make(FakeHost& host) {
    // The window is asked for at 10,20 with 400x300, but Connect later places it at the origin
    // with the driver's 640x480.
    return std::make_unique<CVideoRecordCapture>(cameras_, prompts_, host, 10, 20, 400, 300,
                                                 "MervoTape视频");
  }

  test::TempDir dir_{"avatar"};
  test::ScriptedPrompts prompts_;
  // Two virtual cameras, so driver indices 0 and 1 are valid.
  VirtualCameraSystem cameras_{{.cameras = 2}};
};

TEST_F(VideoRecordCaptureTest, ListsDriversAndRefusesPositionsOutside) {
  FakeHost host;
  auto capture = Make(host);
  EXPECT_EQ(capture->GetDriverCount(), 2);
  EXPECT_EQ(capture->GetDriverDescription(1), "Virtual Camera 2");
  // One past the last driver throws.
  EXPECT_THROW(capture->GetDriverDescription(2), std::out_of_range);

  VirtualCameraSystem none({.cameras = 0});
  // A system with no cameras and a 1x1 window.
  CVideoRecordCapture empty(none, prompts_, host, 0, 0, 1, 1, "");
  // With no drivers an out-of-range index gives an empty string instead of throwing.
  EXPECT_EQ(empty.GetDriverDescription(0), "");
  // No window: every operation answers 0 and leaves no trace.
  EXPECT_EQ(empty.Connect(0), 0);
  // The failed Connect shows exactly one message through the prompts.
  EXPECT_EQ(prompts_.Messages(), std::vector<std::string>{"不能创建视频窗口\nCan't create capture window"});
  EXPECT_FALSE(CVideoRecordCapture::CaptureWindowOpen());
  EXPECT_FALSE(host.exists);
  int w = 0, h = 0;
  EXPECT_EQ(empty.PreviewOn(), 0);
  EXPECT_EQ(empty.SetCaptureFormat(640, 480, 0, 0), 0);
  EXPECT_FALSE(empty.GetImageSize(&w, &h));
  EXPECT_EQ(empty.GrabToFile(dir_.File("x.bmp")), 0);
  EXPECT_EQ(empty.ShowSourceDialog(), 0);
  // The failed grab wrote no file.
  EXPECT_TRUE(test::ReadFile(dir_.File("x.bmp")).empty());
}

TEST_F(VideoRecordCaptureTest, ConnectPreviewGrabDisconnect) {
  FakeHost host;
  auto capture = Make(host);
  ASSERT_EQ(capture->Connect(0), 1);
  EXPECT_TRUE(CVideoRecordCapture::CaptureWindowOpen());
  // Connect moves the window to the origin and resizes it to the driver's format.
  EXPECT_EQ(host.rect, (std::array<int, 4>{0, 0, 640, 480}));
  EXPECT_TRUE(host.shown);
  // The preview interval is a static value and is the same for every instance.
  EXPECT_EQ(CVideoRecordCapture::PreviewInterval(), std::chrono::milliseconds(66));

  // Width and height change; depth stays the driver's.
  ASSERT_EQ(capture->SetCaptureFormat(320, 240, 0, 0), 1);
  int w = 0, h = 0;
  ASSERT_TRUE(capture->GetImageSize(&w, &h));
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  ASSERT_EQ(capture->PreviewOn(), 1);
  ASSERT_EQ(capture->GrabToFile(dir_.File("a.bmp")), 1);
  const BmpHeader colour = ReadBmpHeader(test::ReadFile(dir_.File("a.bmp")));
  EXPECT_EQ(colour.width, 320);
  EXPECT_EQ(colour.height, 240);
  // Depth 0 kept the driver's depth, which grabs as 24-bit colour.
  EXPECT_EQ(colour.bits, 24);
  // Waits up to 100 polls of 20 ms, two seconds, for the preview to present a frame.
  for (int i = 0; i < 100 && host.frames.load() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GT(host.frames.load(), 0);

  // A grey format gives grey bitmaps.
  ASSERT_EQ(capture->SetCaptureFormat(320, 240, 8, 0), 1);
  ASSERT_EQ(capture->GrabToFile(dir_.File("g.bmp")), 1);
  // A depth of 8 gives an 8-bit bitmap.
  EXPECT_EQ(ReadBmpHeader(test::ReadFile(dir_.File("g.bmp"))).bits, 8);

  capture->Disconnect();
  EXPECT_FALSE(CVideoRecordCapture::CaptureWindowOpen());
  EXPECT_FALSE(host.exists);
  capture->Disconnect();  // a second time does nothing
  // Nothing in the whole sequence raised a message.
  EXPECT_TRUE(prompts_.Messages().empty());
}

TEST_F(VideoRecordCaptureTest, SecondWindowAsksBeforeTakingTheCamera) {
  FakeHost first, second;
  auto a = Make(first);
  auto b = Make(second);
  ASSERT_EQ(a->Connect(0), 1);
  // The scripted No answers the next yes/no question.
  prompts_.AnswerYesNo(false);
  // A declined takeover still returns 1, and the first window stays.
  EXPECT_EQ(b->Connect(1), 1);  // No: nothing changes
  EXPECT_TRUE(first.exists);
  EXPECT_FALSE(second.exists);
  // OpenCapture names the instance that owns the window.
  EXPECT_EQ(CVideoRecordCapture::OpenCapture(), a.get());

  prompts_.AnswerYesNo(true);
  // After Yes, the first instance loses its window and the second connects.
  EXPECT_EQ(b->Connect(1), 1);
  EXPECT_FALSE(first.exists);
  EXPECT_TRUE(second.exists);
  EXPECT_EQ(CVideoRecordCapture::OpenCapture(), b.get());
  // Each contested Connect asked once, giving two questions.
  ASSERT_EQ(prompts_.Asked().size(), 2u);
  EXPECT_EQ(prompts_.Asked()[0].text, "设备正在使用，是否将其断开？\nDevice is using,disconnect it or not?\n");
  b.reset();  // destruction disconnects
  EXPECT_FALSE(CVideoRecordCapture::CaptureWindowOpen());
}

TEST_F(VideoRecordCaptureTest, SourceDialogOnlyForCamerasWithSettings) {
  int opened = 0;
  // The dialog hook receives the connected stream and only runs when it has controls.
  auto dialog = [&](CameraStream& stream) {
    ++opened;
    EXPECT_FALSE(stream.Controls().empty());
  };
  FakeHost host;
  auto capture = Make(host);
  // The hook is set before connecting.
  capture->SetSettingsDialog(dialog);
  ASSERT_EQ(capture->Connect(0), 1);
  EXPECT_EQ(capture->ShowSourceDialog(), 1);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(host.hidden, 1);  // hidden while the dialog is up, shown again after
  EXPECT_TRUE(host.shown);
  capture->Disconnect();

  // Cameras without controls, so the source dialog has nothing to show.
  VirtualCameraSystem plain({.controls = false});
  // The same host is reused after the disconnect above.
  CVideoRecordCapture bare(plain, prompts_, host, 0, 0, 400, 300, "");
  bare.SetSettingsDialog(dialog);
  ASSERT_EQ(bare.Connect(0), 1);
  // With no controls the dialog returns 0 without calling the hook or hiding the window.
  EXPECT_EQ(bare.ShowSourceDialog(), 0);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(host.hidden, 1);
  EXPECT_TRUE(host.shown);
}

}  // namespace
}  // namespace mervo
