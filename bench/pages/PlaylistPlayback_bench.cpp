// The video page playing a 30-second 640x480, 30 fps video with sound, side by side with
// gst-play-1.0 playing the same file to the same kind of sinks (pictures converted to BGRx into
// a synchronised sink, sound into a synchronised fakesink): the CPU time each takes, and the
// page's time from play to the first picture drawn. The page runs on the GStreamer backend
// with the virtual sound card, under the offscreen platform.
#include "core/ClientSettings.h"
#include "media/CGraphPlayer.h"
#include "net/session/ClientSession.h"
#include "pages/PageContext.h"
#include "pages/SessionNoticeRelay.h"
#include "pages/playlist/CToolVedioPlay.h"
#include "platform/DeviceSystems.h"
#include "skin/SkinLoader.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "views/CVideoView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QListWidget>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace mervo {
namespace {

constexpr int kSeconds = 30;

double CpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

double OwnCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return CpuSeconds(usage);
}

// The video, made once per run; empty when ffmpeg failed.
const std::optional<std::string>& Video() {
  static test::TempDir dir("playback bench");
  static const std::optional<std::string> path = [] () -> std::optional<std::string> {
    const std::string file = dir.File("Thirty.wmv");
    const std::string length = std::to_string(kSeconds);
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=30:duration=" + length +
        " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + length +
        " -c:v wmv2 -b:v 2000k -c:a wmav2 -shortest '" + file + "'";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    return file;
  }();
  return path;
}

// Everything the video page needs, made once: Qt off screen and the media layer chosen as the
// program chooses it, with sound into the virtual card's kind of sink.
struct PageBench {
  PageBench() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("MERVO_VIDEO", "gstreamer", 1);
    ::setenv("MERVO_AUDIO", "virtual", 1);
    ::unsetenv("MERVO_MEDIA_OUT");
    static int argc = 1;
    static char name[] = "playlist-bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QApplication>(argc, argv);
    skin = std::make_unique<SkinTable>(LoadSkin(MERVO_PROGRAM_DIR, prompts));
    context = std::make_unique<PageContext>(PageContext{*skin, prompts, devices, settings, session, sessionNotices});
    host = std::make_unique<QWidget>();
    host->resize(1000, 700);
    page = new CToolVedioPlay(host.get(), *context, CToolVedioPlay::Section::kVideoPlay);
    page->setGeometry(0, 0, 400, 600);
    host->show();
    page->AddListItem(*Video());
    auto* list = page->findChild<QListWidget*>();
    list->setCurrentRow(0);
  }

  std::unique_ptr<QApplication> app;
  test::ScriptedPrompts prompts;
  std::unique_ptr<SkinTable> skin;
  ClientSettings settings;
  DeviceSystems devices{nullptr};
  ClientSession session{NetSettings{}};
  SessionNoticeRelay sessionNotices{prompts};
  std::unique_ptr<PageContext> context;
  std::unique_ptr<QWidget> host;
  CToolVedioPlay* page = nullptr;
};

// Runs the event loop, sleeping between events as the program does, until `done` holds (looked
// at every `checkMs`) or `timeoutMs` passed.
bool RunUntil(const std::function<bool()>& done, int timeoutMs, int checkMs) {
  QEventLoop loop;
  QTimer check;
  QElapsedTimer elapsed;
  elapsed.start();
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done() || elapsed.elapsed() > timeoutMs) loop.quit();
  });
  check.start(checkMs);
  if (!done()) loop.exec();
  return done();
}

PageBench& Bench() {
  static PageBench bench;
  return bench;
}

double gstPlayCpu = 0;

void BM_GstPlay(benchmark::State& state) {
  if (!Video()) return state.SkipWithError("ffmpeg could not make the video");
  for (auto _ : state) {
    const std::string video = *Video();
    char program[] = "gst-play-1.0";
    char quiet[] = "-q";
    char batch[] = "--no-interactive";
    char videoSink[] = "--videosink=videoconvert ! video/x-raw,format=BGRx ! fakesink sync=true";
    char audioSink[] = "--audiosink=fakesink sync=true";
    char* argv[] = {program, quiet, batch, videoSink, audioSink, const_cast<char*>(video.c_str()),
                    nullptr};
    QElapsedTimer wall;
    wall.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
      return state.SkipWithError("gst-play-1.0 is not installed");
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return state.SkipWithError("gst-play-1.0 failed");
    state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) * 1e-9);
    gstPlayCpu = CpuSeconds(usage);
  }
  state.counters["cpu_s"] = gstPlayCpu;
}

void BM_VideoPage(benchmark::State& state) {
  if (!Video()) return state.SkipWithError("ffmpeg could not make the video");
  PageBench& bench = Bench();
  double cpu = 0;
  int drawn = 0;
  for (auto _ : state) {
    QElapsedTimer wall;
    wall.start();
    const double before = OwnCpuSeconds();
    bench.page->OnPlay();
    if (!RunUntil([&] { return !bench.page->Playing(); }, (kSeconds + 10) * 1000, 100))
      return state.SkipWithError("the video did not end");
    cpu = OwnCpuSeconds() - before;
    drawn = bench.page->Player()->VideoView()->FramesDrawn();
    state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) * 1e-9);
  }
  state.counters["cpu_s"] = cpu;
  state.counters["frames_drawn"] = drawn;
  if (gstPlayCpu > 0) state.counters["cpu_vs_gst_play"] = cpu / gstPlayCpu;
}

// Play to the first picture drawn: a new engine for the item each time, as a double click on
// the list makes it.
void BM_PlayToFirstFrame(benchmark::State& state) {
  if (!Video()) return state.SkipWithError("ffmpeg could not make the video");
  PageBench& bench = Bench();
  for (auto _ : state) {
    bench.page->OnStop();
    QElapsedTimer wall;
    wall.start();
    bench.page->OnPlay();
    CVideoView* view = bench.page->Player()->VideoView();
    if (!view || !RunUntil([&] { return view->FramesDrawn() > 0; }, 5000, 1))
      return state.SkipWithError("no picture was drawn");
    state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) * 1e-9);
  }
  bench.page->OnStop();
}

BENCHMARK(BM_GstPlay)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_VideoPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PlayToFirstFrame)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mervo
