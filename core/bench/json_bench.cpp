// Reading large JSON objects: the time grows with the text, not with the
// square of the member count, whether the keys are all different or repeat.
#include <benchmark/benchmark.h>

#include <string>

#include "editor/engine/user_settings.h"
#include "json/json.h"

namespace brindlet {
namespace {

constexpr int kMembers = 100000;

// {"member0": 0, ...}; with `repeats`, every key stands twice, the second
// half repeating the first in reverse order.
std::string objectText(bool repeats) {
  std::string text = "{";
  for (int i = 0; i < kMembers; ++i) {
    const int n = repeats && i >= kMembers / 2 ? kMembers - 1 - i : i;
    if (i > 0) text += ",";
    text += "\"member" + std::to_string(n) + "\":" + std::to_string(i);
  }
  return text + "}";
}

void readObject(benchmark::State& state, bool repeats) {
  const std::string text = objectText(repeats);
  for (auto _ : state) {
    Json out;
    benchmark::DoNotOptimize(parseJson(text, out));
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["members"] = kMembers;
}

void BM_ReadObjectOf100000Members(benchmark::State& state) { readObject(state, false); }
void BM_ReadObjectOf100000MembersWithEveryKeyTwice(benchmark::State& state) { readObject(state, true); }

// A settings file whose stringModifiers hold 100,000 families: read at
// start-up, so it must not hold the page up for long whatever a file holds.
void BM_ReadSettingsOf100000Families(benchmark::State& state) {
  std::string text = "{\"stringModifiers\":{";
  for (int i = 0; i < kMembers; ++i) {
    if (i > 0) text += ",";
    text += "\"family" + std::to_string(i) + "\":{\"none\":\"E\"}";
  }
  text += "}}";
  for (auto _ : state) {
    benchmark::DoNotOptimize(settingsOverrides(readUserSettings(text)));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

BENCHMARK(BM_ReadObjectOf100000Members)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadObjectOf100000MembersWithEveryKeyTwice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSettingsOf100000Families)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brindlet
