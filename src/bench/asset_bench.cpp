// What one page request costs: the lookup of the largest asset, and its
// lookup with the Brotli decode that every request pays.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "asset_store.h"
#include "page_serving.h"

namespace brindlet {
namespace {

// The store must hold at least one entry: for an empty range max_element returns the end, which
// can't be dereferenced. Among entries of equal decoded size the first one wins. The reference
// points into the table the store views, not into the store object.
const AssetEntry& largest(const AssetStore& store) {
  return *std::max_element(
      store.entries().begin(), store.entries().end(),
      [](const AssetEntry& a, const AssetEntry& b) { return a.decodedSize < b.decodedSize; });
}

void BM_LookupLargestAsset(benchmark::State& state) {
  AssetStore store(embeddedAssets());
  std::string key(largest(store).key);
  for (auto _ : state) benchmark::DoNotOptimize(store.find(key));
  state.SetLabel(key);
}
BENCHMARK(BM_LookupLargestAsset);

void BM_LookupAndDecodeLargestAsset(benchmark::State& state) {
  AssetStore store(embeddedAssets());
  const AssetEntry& entry = largest(store);
  std::string key(entry.key);
  for (auto _ : state) {
    std::optional<std::string> bytes = store.get(key);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetLabel(key + " (" + std::to_string(entry.size) + " stored, " + std::to_string(entry.decodedSize) +
                 " decoded bytes)");
  // The total over all iterations, counted in decoded bytes, so the reported rate is that of the
  // output and not of the compressed input.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * entry.decodedSize));
}
BENCHMARK(BM_LookupAndDecodeLargestAsset)->Unit(benchmark::kMillisecond);

void BM_ServeStartPage(benchmark::State& state) {
  // Built outside the loop, so its construction isn't part of the measured time.
  AssetStore store(embeddedAssets());
  for (auto _ : state) benchmark::DoNotOptimize(serveAssetRequest(store, "/"));
}
BENCHMARK(BM_ServeStartPage);

}  // namespace
}  // namespace brindlet
