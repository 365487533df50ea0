/*
 * Times layoutBars on generated eighth-note documents of 100, 1,000 and 10,000 bars and fits the
 * times to a line over the number of entries, with the document built once outside the timed loop.
 */
#include <benchmark/benchmark.h>

#include "bench/fixtures.h"
#include "document/layout.h"

namespace brindlet {
namespace {

void BM_LayoutBars(benchmark::State& state) {
  const TabDocument doc = bench::eighthNoteDocument(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TrackLayout layout = layoutBars(doc);
    benchmark::DoNotOptimize(layout);
  }
  state.SetComplexityN(static_cast<benchmark::IterationCount>(doc.tracks[0].entries.size()));
  state.counters["entries"] = static_cast<double>(doc.tracks[0].entries.size());
}
BENCHMARK(BM_LayoutBars)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

}  // namespace
}  // namespace brindlet
