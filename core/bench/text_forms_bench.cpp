/*
 * Times each way of turning a document into text, and the reading back of its file text, on
 * generated documents of growing size. The input is built before the timed loop, and each pass
 * leaves its text size in a variable that outlives the loop. The counters are set afterwards from
 * that size and the entry count, so the fit and the byte rate describe the same work. One further
 * case reads a file with very wide objects, where members take the place of entries as the measure
 * of size.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "bench/fixtures.h"
#include "document/file_format.h"
#include "document/score_text.h"
#include "document/text_tab.h"

namespace brindlet {
namespace {

void setCounters(benchmark::State& state, const TabDocument& doc, std::size_t bytes) {
  // The fit runs over entries, not bars: the generated document has 8 in its first bar and 7 in
  // each later one, so 100 bars give 701.
  const auto entries = doc.tracks[0].entries.size();
  state.SetComplexityN(static_cast<benchmark::IterationCount>(entries));
  state.counters["entries"] = static_cast<double>(entries);
  // `bytes` is the size of one pass; multiplied by the finished iteration count it gives the total
  // from which the rate is computed.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_WriteAlphaTex(benchmark::State& state) {
  const TabDocument doc = bench::eighthNoteDocument(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = writeAlphaTex(doc);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  setCounters(state, doc, bytes);
}
BENCHMARK(BM_WriteAlphaTex)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

void BM_TexBody(benchmark::State& state) {
  const TabDocument doc = bench::eighthNoteDocument(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    TexBody body = texBody(doc);
    // Only the text of the bars counts towards the byte rate, not whatever else the body holds.
    bytes = body.bars.size();
    benchmark::DoNotOptimize(body);
  }
  setCounters(state, doc, bytes);
}
BENCHMARK(BM_TexBody)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

void BM_SerializeDocument(benchmark::State& state) {
  const TabDocument doc = bench::eighthNoteDocument(static_cast<int>(state.range(0)));
  const SavedAudio audio{"/songs/take.mp3", 1.5, 9.25, 80};
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = serializeDocument(doc, audio);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  setCounters(state, doc, bytes);
}
BENCHMARK(BM_SerializeDocument)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

void BM_ParseDocument(benchmark::State& state) {
  const TabDocument doc = bench::eighthNoteDocument(static_cast<int>(state.range(0)));
  // Serialized ahead of the loop, so only the parsing is timed.
  const std::string text = serializeDocument(doc, SavedAudio{"/songs/take.mp3", 1.5, 9.25, 80});
  for (auto _ : state) {
    Expected<ParsedDocument> parsed = parseDocument(text);
    if (!parsed) state.SkipWithError(parsed.error().c_str());
    benchmark::DoNotOptimize(parsed);
  }
  setCounters(state, doc, text.size());
}
BENCHMARK(BM_ParseDocument)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

// A file whose wrapper, document and first note each hold N members of
// their own, every other one a repeated `format`: the reader stays linear
// in the text whatever its shape.
void BM_ParseDocumentOfWideObjects(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string members;
  for (int i = 0; i < n; ++i) {
    // Even members repeat `format` and odd ones are unique: n = 4 gives format, m1, format, m3.
    // Each ends in a comma and a space, so the run can be spliced in before an existing key.
    members += i % 2 == 0 ? "\"format\": \"brindlet\", "
                          : "\"m" + std::to_string(i) + "\": [" + std::to_string(i) + "], ";
  }
  std::string text = serializeDocument(bench::eighthNoteDocument(1));
  for (const std::string_view at : {"\"string\"", "\"timeSignature\"", "\"format\""}) {
    // The quotes in the search text keep "string" from matching a "strings" key. A key that is not
    // found gives npos, on which insert throws, so a changed file format cannot quietly leave the
    // objects narrow.
    text.insert(text.find(at), members);
  }
  for (auto _ : state) {
    Expected<ParsedDocument> parsed = parseDocument(text);
    if (!parsed) state.SkipWithError(parsed.error().c_str());
    benchmark::DoNotOptimize(parsed);
  }
  // N is the number of members added to each of the three objects, so N = 1000 means 3,000 added
  // members in the text.
  state.SetComplexityN(n);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDocumentOfWideObjects)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN);

void BM_TextTab(benchmark::State& state) {
  const TabDocument doc = bench::eighthNoteDocument(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = textTab(doc);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  setCounters(state, doc, bytes);
}
BENCHMARK(BM_TextTab)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

}  // namespace
}  // namespace brindlet
