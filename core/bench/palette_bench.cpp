#include <benchmark/benchmark.h>

#include <string>

#include "editor/palette/palette_table.h"
#include "editor/transport/loop_math.h"

namespace brindlet {
namespace {

// The palette searches again on every typed character.
void BM_SearchCommands(benchmark::State& state) {
  for (auto _ : state) {
    auto rows = searchCommands("tempo bpm");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_SearchCommands);

// One step of the song player's 10 ms watch: wrap test and strip time text.
void BM_LoopWatchStep(benchmark::State& state) {
  double t = 10;
  for (auto _ : state) {
    t = t >= 12 ? 10 : t + 0.01;
    auto wrap = loopWrap(t, t + 0.01, 10.0, 12.0);
    std::string text = formatTime(clampTime(t, 240));
    benchmark::DoNotOptimize(wrap);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_LoopWatchStep);

}  // namespace
}  // namespace brindlet
