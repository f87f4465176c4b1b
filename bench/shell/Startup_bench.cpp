// Start-up of the program against a bare Qt window, each as a whole process under the
// offscreen platform: wall time from start to the first paint, and the peak resident memory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

void RunProcess(benchmark::State& state, const char* program) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  long peakKb = 0;
  for (auto _ : state) {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(program), nullptr};
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start the probe");
      return;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the probe failed");
      return;
    }
    peakKb = std::max(peakKb, usage.ru_maxrss);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
}

void BM_BareQtWindow(benchmark::State& state) { RunProcess(state, BARE_WINDOW_PROBE); }
void BM_MervoTapeMainWindow(benchmark::State& state) { RunProcess(state, MERVOTAPE_PROBE); }

BENCHMARK(BM_BareQtWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_MervoTapeMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
