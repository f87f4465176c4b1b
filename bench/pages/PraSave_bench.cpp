// The professional page's Save of a 10-minute stereo take, side by side with the lame command
// converting the same file at the same settings (128 kbit/s constant bit rate, joint stereo, no
// bit reservoir): the wall time from the start to a complete MP3 file. The page's side is the
// TakeSaver it saves with: the conversion on its own thread, progress and the end brought back
// to the window thread's event loop.
#include "audio/mp3/ConvertToMp3.h"
#include "core/Settings.h"
#include "pages/professional/TakeSaver.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace mervo {
namespace {

constexpr int kSeconds = 600;
constexpr PcmFormat kStereo{2, 44100, 16};

struct SaveBench {
  test::TempDir dir{"pra save bench"};
  std::string take = dir.File("PraRecord.wav");
  bool ready = false;

  SaveBench() {
    static int argc = 1;
    static char name[] = "pra-save-bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    const std::string make = "sox -n -r 44100 -b 16 -c 2 '" + take + "' synth " +
                             std::to_string(kSeconds) + " pinknoise vol 0.3";
    ready = std::system(make.c_str()) == 0;
  }
};

SaveBench& Bench() {
  static SaveBench bench;
  return bench;
}

void BM_LameCommand(benchmark::State& state) {
  SaveBench& bench = Bench();
  if (!bench.ready) return state.SkipWithError("sox could not make the take");
  const std::string out = bench.dir.File("lame.mp3");
  char program[] = "lame";
  char quiet[] = "--quiet";
  char bitrate[] = "-b";
  char kbps[] = "128";
  char cbr[] = "--cbr";
  char mode[] = "-m";
  char joint[] = "j";
  char nores[] = "--nores";
  char* argv[] = {program, quiet,  bitrate, kbps, cbr, mode, joint, nores,
                  const_cast<char*>(bench.take.c_str()), const_cast<char*>(out.c_str()), nullptr};
  for (auto _ : state) {
    QElapsedTimer wall;
    wall.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
      return state.SkipWithError("lame is not installed");
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return state.SkipWithError("lame failed");
    state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) * 1e-9);
  }
}

void BM_PageSave(benchmark::State& state) {
  SaveBench& bench = Bench();
  if (!bench.ready) return state.SkipWithError("sox could not make the take");
  test::ScriptedPrompts prompts;
  TakeSaver saver(prompts);
  int progressCalls = 0;
  QObject::connect(&saver, &TakeSaver::Progress, [&](int) { ++progressCalls; });
  const Mp3Conversion conversion{std::string(kDefaultMp3EncoderLibrary), kStereo, 8 * 4096,
                                 bench.take, nullptr};
  for (auto _ : state) {
    QEventLoop loop;
    bool saved = false;
    const auto connection = QObject::connect(&saver, &TakeSaver::Finished, [&](bool ok) {
      saved = ok;
      loop.quit();
    });
    QElapsedTimer wall;
    wall.start();
    saver.Start(conversion, bench.dir.File("page.mp3"));
    loop.exec();
    state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) * 1e-9);
    QObject::disconnect(connection);
    if (!saved) return state.SkipWithError("the conversion failed");
  }
  state.counters["progress_signals"] = progressCalls / static_cast<double>(state.iterations());
}

BENCHMARK(BM_LameCommand)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PageSave)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace mervo
