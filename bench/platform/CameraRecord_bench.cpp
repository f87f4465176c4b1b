// Recording 30 s of 640×480 at 15 pictures a second with sound on the virtual camera: the CPU
// time of the video page's recorder (CLiveVideoCapture, in this process) beside gst-launch-1.0
// running the same elements into the same kind of file. Goal: at most 1.2 times gst-launch's
// CPU, and live: every picture recorded, under a quarter of one core.
#include "platform/camera/CLiveVideoCapture.h"
#include "platform/camera/CameraPipeline.h"
#include "platform/camera/virtual/VirtualCameraSystem.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "support/VideoProbe.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace mervo {
namespace {

constexpr int kSeconds = 30;
constexpr int kFramesPerSecond = 15;
double ourCpu = 0;

double CpuSeconds(const rusage& usage) {
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double SelfCpu() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return CpuSeconds(usage);
}

void BM_RecorderOnVirtualCamera(benchmark::State& state) {
  if (!GstreamerCaptureAvailable()) {
    state.SkipWithError("GStreamer lacks the WMV elements");
    return;
  }
  test::TempDir dir("camera bench");
  for (auto _ : state) {
    test::ScriptedPrompts prompts;
    VirtualCameraSystem cameras;
    CLiveVideoCapture capture(cameras, prompts);
    capture.Init(nullptr);
    capture.SetOutputPath(dir.File("Record.wmv"));
    const double cpu = SelfCpu();
    const auto started = std::chrono::steady_clock::now();
    if (!capture.StartRecording()) {
      state.SkipWithError("the recording did not start");
      return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
    capture.StopRecording();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ourCpu = SelfCpu() - cpu;
    state.SetIterationTime(wall);
    const double length = std::chrono::duration<double>(capture.LastRecordingLength()).count();
    state.counters["cpu_s"] = ourCpu;
    state.counters["core_share"] = ourCpu / wall;
    state.counters["frames"] = double(capture.LastRecordingFrames());
    // Pictures the length should hold at the rate: fewer means pictures were dropped.
    state.counters["frames_due"] = std::floor(length * kFramesPerSecond);
    if (const auto probe = test::ProbeVideo(dir.File("Record.wmv")))
      state.counters["frames_decoded"] = probe->decodedFrames;
  }
}

void BM_GstLaunchSamePipeline(benchmark::State& state) {
  // The description is split at spaces: the folder has none.
  test::TempDir dir("camera-bench");
  const std::string file = dir.File("launch.wmv");
  // The sources end by themselves after 30 s; the appsink, whose pictures nobody takes here,
  // must not hold the end of stream back for them.
  const std::string frames = std::to_string(kSeconds * kFramesPerSecond);
  const std::string soundBuffers = std::to_string(kSeconds * 44100 / 1024);
  const std::string pipeline =
      "videotestsrc is-live=true pattern=ball num-buffers=" + frames + " ! clockoverlay ! videobalance ! videoconvert ! videoscale ! videorate ! "
      "video/x-raw,width=640,height=480,framerate=15/1,pixel-aspect-ratio=1/1 ! tee name=t "
      "t. ! queue ! videoconvert ! video/x-raw,format=BGRx ! "
      "appsink sync=false max-buffers=1 drop=true wait-on-eos=false "
      "t. ! queue max-size-buffers=0 max-size-bytes=0 max-size-time=3000000000 ! videoconvert ! "
      "avenc_wmv2 bitrate=1200000 ! mux. "
      "audiotestsrc is-live=true freq=440 volume=0.5 num-buffers=" + soundBuffers +
      " ! audioconvert ! audioresample ! audio/x-raw,rate=44100,channels=2 ! "
      "queue max-size-buffers=0 max-size-bytes=0 max-size-time=3000000000 ! audioconvert ! "
      "avenc_wmav2 bitrate=128000 ! mux. avmux_asf name=mux ! filesink location=" + file;
  for (auto _ : state) {
    std::vector<std::string> words = {"gst-launch-1.0", "-q"};
    // gst-launch takes the description as separate words, as a shell would split it.
    size_t at = 0;
    while (at < pipeline.size()) {
      const size_t end = pipeline.find(' ', at);
      words.push_back(pipeline.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, "gst-launch-1.0", nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("gst-launch-1.0 cannot be run");
      return;
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("gst-launch-1.0 failed");
      return;
    }
    state.SetIterationTime(wall);
    const double cpu = CpuSeconds(usage);
    state.counters["cpu_s"] = cpu;
    state.counters["core_share"] = cpu / wall;
    if (ourCpu > 0) state.counters["recorder_to_launch"] = ourCpu / cpu;
    if (const auto probe = test::ProbeVideo(file))
      state.counters["frames_decoded"] = probe->decodedFrames;
  }
}

BENCHMARK(BM_RecorderOnVirtualCamera)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_GstLaunchSamePipeline)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace mervo
