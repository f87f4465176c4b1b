#include "skin/SkinLoader.h"

#include "support/ScriptedPrompts.h"

#include <benchmark/benchmark.h>

namespace {

// Loading the default skin the build drew: what start-up spends before the main window.
void BM_LoadDefaultSkin(benchmark::State& state) {
  mervo::test::ScriptedPrompts prompts;
  for (auto _ : state) {
    mervo::SkinTable skin = mervo::LoadSkin(MERVO_PROGRAM_DIR, prompts);
    benchmark::DoNotOptimize(skin);
  }
}
BENCHMARK(BM_LoadDefaultSkin)->Unit(benchmark::kMillisecond);

}  // namespace
