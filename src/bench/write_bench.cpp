// What a recovery copy costs the host's window while it is written (the page
// writes it a second after a change, through write_text, which runs on the
// window's thread): the whole write of a document text the size of a
// 4,000-entry and of a 50,000-entry document kept without white space,
// flushed to disk and renamed into place as every write is.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "file_io.h"

namespace brindlet {
namespace {

void BM_WriteRecoveryCopy(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "brindlet-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = pattern + "/work.recovery";
  const std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
  const WriteRun run{::getpid(), [](int) { return false; }, ""};
  for (auto _ : state)
    if (writeWholeFile(path, bytes, run)) state.SkipWithError("the write failed");
  state.SetLabel(std::to_string(state.range(1)) + " entries");
  std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_WriteRecoveryCopy)->Args({224000, 4000})->Args({2800000, 50000})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brindlet
