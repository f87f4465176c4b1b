// mervo-camera: checks a machine's webcam set-up with the backend the program would use.
#include "core/VideoFrame.h"
#include "platform/DeviceSystems.h"
#include "platform/camera/AvatarPhoto.h"
#include "platform/camera/CLiveVideoCapture.h"
#include "platform/camera/CVideoRecordCapture.h"
#include "tools/sound/Seconds.h"
#include "tools/sound/StderrPrompts.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

namespace mervo {
namespace {

// Exit status 2 marks a command-line error.
int Usage() {
  std::fprintf(stderr,
               "usage: mervo-camera devices\n"
               "       mervo-camera record FILE.wmv SECONDS\n"
               "       mervo-camera photo DIR\n"
               "The backend is chosen by MERVO_VIDEO (gstreamer or virtual). A recording is\n"
               "640x480 at 15 pictures a second, WMV video with WMA sound from the first camera\n"
               "and microphone; a photo is a bitmap named after the local time and its JPEG copy.\n");
  return 2;
}

// Sources that are not cameras are still listed, with a note saying so.
int Devices(CameraSystem& cameras) {
  std::printf("Cameras:\n");
  for (const CameraSource& source : cameras.VideoSources())
    std::printf("  %s%s\n", source.name.c_str(), source.camera ? "" : " (not a camera)");
  std::printf("Microphones:\n");
  for (const std::string& name : cameras.AudioSources()) std::printf("  %s\n", name.c_str());
  return 0;
}

// Seconds that cannot be parsed give the usage status 2, and a recording that did not start or
// finish gives 1.
int Record(CameraSystem& cameras, const std::string& path, const std::string& text) {
  const auto seconds = ParseSeconds(text);
  if (!seconds) return 2;
  StderrPrompts prompts;
  CLiveVideoCapture capture(cameras, prompts);
  capture.Init(nullptr);
  capture.SetOutputPath(path);
  if (!capture.StartRecording()) return 1;
  // The program just sleeps for the asked time; the length it prints is what the capture measured.
  std::this_thread::sleep_for(std::chrono::duration<double>(*seconds));
  capture.StopRecording();
  if (!capture.LastRecordingWhole()) {
    std::fprintf(stderr, "mervo-camera: %s was not finished in time\n", path.c_str());
    return 1;
  }
  std::printf("Recorded %.2f s (%llu pictures) into %s\n",
              std::chrono::duration<double>(capture.LastRecordingLength()).count(),
              static_cast<unsigned long long>(capture.LastRecordingFrames()), path.c_str());
  return 0;
}

// The photo needs no window: the picture is only grabbed.
class NoWindow final : public CaptureWindowHost {
 public:
  // Every call returns the same member sink, and that sink drops each picture.
  VideoFrameSink* CreateCaptureWindow(int, int, int, int) override { return &none_; }
  void MoveCaptureWindow(int, int, int, int) override {}
  void ShowCaptureWindow(bool) override {}
  void DestroyCaptureWindow() override {}

 private:
  class Discard final : public VideoFrameSink {
    void PresentFrame(const VideoFrame&) override {}
  } none_;
};

// Connects to the first driver at 640x480 and turns preview on before taking the photo. Success is
// judged by the JPEG copy, whose path is the bitmap's with its last four characters replaced by
// ".jpg".
int Photo(CameraSystem& cameras, const std::string& folder) {
  StderrPrompts prompts;
  NoWindow window;
  CVideoRecordCapture capture(cameras, prompts, window, 0, 0, 640, 480, "mervo-camera");
  if (capture.GetDriverCount() == 0) {
    std::fprintf(stderr, "mervo-camera: no camera\n");
    return 1;
  }
  if (!capture.Connect(0)) return 1;
  capture.SetCaptureFormat(640, 480, 0, 0);
  capture.PreviewOn();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's struct instead of shared static storage.
  localtime_r(&now, &local);
  const std::string bmp = TakeAvatarPhoto(capture, folder, local);
  const std::string jpg = bmp.substr(0, bmp.size() - 4) + ".jpg";
  if (std::FILE* file = std::fopen(jpg.c_str(), "rb")) {
    std::fclose(file);
    std::printf("Took %s and %s\n", bmp.c_str(), jpg.c_str());
    return 0;
  }
  std::fprintf(stderr, "mervo-camera: no photo was written into %s\n", folder.c_str());
  return 1;
}

}  // namespace
}  // namespace mervo

// The argument count is checked for each command before any device system is made, so a usage
// error touches no devices.
int main(int argc, char** argv) {
  using namespace mervo;
  const std::string command = argc > 1 ? argv[1] : "";
  const bool known = (command == "devices" && argc == 2) || (command == "record" && argc == 4) ||
                     (command == "photo" && argc == 3);
  if (!known) return Usage();
  // Reports from the device systems are printed to stderr with the program's prefix.
  DeviceSystems devices([](std::string_view report) {
    std::fprintf(stderr, "mervo-camera: %.*s\n", static_cast<int>(report.size()), report.data());
  });
  CameraSystem& cameras = devices.Cameras();
  // The backend name is printed first for every command.
  std::printf("Video backend: %s\n", std::string(cameras.BackendName()).c_str());
  if (command == "devices") return Devices(cameras);
  if (command == "record") return Record(cameras, argv[2], argv[3]);
  // Only photo is left once the checks above have passed.
  return Photo(cameras, argv[2]);
}
