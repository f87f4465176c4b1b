/*
 * Checks the avatar photo: its file name built from a local time, the bitmap and JPEG pair taken
 * from a virtual camera at a fixed clock, and that nothing is written without a picture or from a
 * file that is no bitmap. ImageMagick's identify, run through a shell pipe, reports the JPEG's
 * colour space, quality and size. The pair test skips when identify or the GStreamer capture
 * elements are missing.
 */
#include "platform/camera/AvatarPhoto.h"

#include "core/VideoFrame.h"

#include "platform/camera/CVideoRecordCapture.h"
#include "platform/camera/CameraPipeline.h"
#include "platform/camera/DibFile.h"
#include "platform/camera/virtual/VirtualCameraSystem.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace mervo {
namespace {

// Builds a broken-down time from calendar fields. tm counts years from 1900 and months from zero,
// so 2007-03-05 becomes tm_year 107, tm_mon 2.
std::tm LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  return time;
}

// ImageMagick's view of a JPEG: "<colour space> <quality> <width>x<height>".
std::string Identify(const std::string& path) {
  // The path is wrapped in single quotes so a folder name with a space and non-ASCII characters
  // reaches identify as one argument. Errors go to /dev/null, so a failure yields no line.
  std::FILE* pipe = ::popen(("identify -format '%[colorspace] %Q %wx%h' '" + path + "' 2>/dev/null").c_str(), "r");
  if (!pipe) return {};
  char line[128] = {};
  // No output leaves an empty string, which no expectation matches.
  if (!std::fgets(line, sizeof line, pipe)) line[0] = 0;
  ::pclose(pipe);
  return line;
}

// Capture window host that returns itself as the frame sink and drops every frame, so capture runs
// with nothing shown.
class NoWindow final : public CaptureWindowHost, public VideoFrameSink {
 public:
  VideoFrameSink* CreateCaptureWindow(int, int, int, int) override { return this; }
  void MoveCaptureWindow(int, int, int, int) override {}
  void ShowCaptureWindow(bool) override {}
  void DestroyCaptureWindow() override {}
  void PresentFrame(const VideoFrame&) override {}
};

TEST(AvatarPhoto, NameIsTheLocalTimeWithHyphens) {
  // The name starts with a backslash, uses hyphens where a clock has colons, and zero-pads each
  // field, as 23-59-00 shows.
  EXPECT_EQ(AvatarPhotoName(LocalTime(2007, 3, 5, 9, 8, 7)), "\\2007-03-05 09-08-07.bmp");
  EXPECT_EQ(AvatarPhotoName(LocalTime(2026, 12, 31, 23, 59, 0)), "\\2026-12-31 23-59-00.bmp");
}

TEST(AvatarPhoto, PhotoPairAtAFixedClock) {
  if (!GstreamerCaptureAvailable()) GTEST_SKIP() << "GStreamer lacks the capture elements";
  if (std::system("identify -version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ImageMagick's identify is needed to read the JPEG";
  test::TempDir dir("头像 Pic");
  test::ScriptedPrompts prompts;
  VirtualCameraSystem cameras;
  NoWindow window;
  CVideoRecordCapture capture(cameras, prompts, window, 0, 0, 400, 300, "");
  ASSERT_EQ(capture.Connect(0), 1);
  const std::tm when = LocalTime(2007, 3, 5, 9, 8, 7);

  // Returns the bitmap's path inside the folder. The JPEG takes the same stem with .jpg.
  const std::string bmp = TakeAvatarPhoto(capture, dir.Path(), when);
  EXPECT_EQ(bmp, dir.File("2007-03-05 09-08-07.bmp"));
  const auto picture = ReadDibFile(bmp);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->bitsPerPixel, 24);
  // A colour capture gives a 24-bit bitmap and a 640x480 sRGB JPEG at quality 99.
  EXPECT_EQ(Identify(dir.File("2007-03-05 09-08-07.jpg")), "sRGB 99 640x480");

  // A second photo in the same second replaces the pair; a grey camera's stays grey.
  ASSERT_EQ(capture.SetCaptureFormat(640, 480, 8, 0), 1);
  // The same clock gives the same names, so the 8-bit capture overwrites both files, and its JPEG
  // is grey.
  TakeAvatarPhoto(capture, dir.Path(), when);
  EXPECT_EQ(ReadDibFile(bmp)->bitsPerPixel, 8);
  EXPECT_EQ(Identify(dir.File("2007-03-05 09-08-07.jpg")), "Gray 99 640x480");
}

TEST(AvatarPhoto, NothingIsWrittenWithoutAPictureOrFolder) {
  test::TempDir dir("avatar");
  test::ScriptedPrompts prompts;
  VirtualCameraSystem cameras;
  NoWindow window;
  CVideoRecordCapture capture(cameras, prompts, window, 0, 0, 400, 300, "");
  const std::tm when = LocalTime(2007, 3, 5, 9, 8, 7);
  // Not connected: no bitmap, so no JPEG either.
  TakeAvatarPhoto(capture, dir.Path(), when);
  EXPECT_TRUE(test::ReadFile(dir.File("2007-03-05 09-08-07.bmp")).empty());
  EXPECT_TRUE(test::ReadFile(dir.File("2007-03-05 09-08-07.jpg")).empty());
  // A file that is no bitmap converts to nothing.
  test::WriteFile(dir.File("x.bmp"), "BM not really");
  // A file with the bitmap mark but no valid body must fail and leave no JPEG behind.
  EXPECT_FALSE(ConvertDibToJpeg(dir.File("x.bmp"), dir.File("x.jpg"), 99));
  EXPECT_TRUE(test::ReadFile(dir.File("x.jpg")).empty());
}

}  // namespace
}  // namespace mervo
