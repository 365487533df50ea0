// The engine's key press, opening and saving through it, and the memory its
// undo history holds.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "bench/fixtures.h"
#include "document/file_format.h"
#include "document/layout.h"
#include "document/score_text.h"
#include "document/view_model.h"
#include "editor/engine/engine.h"

namespace brindlet {
namespace {

EditorEngine engineAtTheEnd(int bars) {
  EditorOptions options;
  options.doc = bench::eighthNoteDocument(bars);
  EditorEngine e(std::move(options));
  e.cursor = e.entryCount();
  return e;
}

void setEntries(benchmark::State& state, const EditorEngine& e) {
  state.SetComplexityN(static_cast<benchmark::IterationCount>(e.entryCount()));
  state.counters["entries"] = static_cast<double>(e.entryCount());
}

// One fret key at the end of the document, as the engine handles it.
void BM_KeyPress(benchmark::State& state) {
  EditorEngine e = engineAtTheEnd(static_cast<int>(state.range(0)));
  KeyStroke five;
  five.code = "Digit5";
  for (auto _ : state) {
    std::vector<std::string> notices = e.key(five);
    benchmark::DoNotOptimize(notices);
    state.PauseTiming();
    e.undo();  // the document keeps its size
    state.ResumeTiming();
  }
  setEntries(state, e);
}
BENCHMARK(BM_KeyPress)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

// One fret key at the end with what the refresh after it builds from the
// document: the score text, the beat references and the line breaks.
void BM_KeyPressWithRefresh(benchmark::State& state) {
  EditorEngine e = engineAtTheEnd(static_cast<int>(state.range(0)));
  KeyStroke five;
  five.code = "Digit5";
  for (auto _ : state) {
    std::vector<std::string> notices = e.key(five);
    std::string tex = writeAlphaTex(e.doc);
    TexBody body = texBody(e.doc);
    std::vector<int> breaks = lineBreakBars(e.doc);
    benchmark::DoNotOptimize(notices);
    benchmark::DoNotOptimize(tex);
    benchmark::DoNotOptimize(body);
    benchmark::DoNotOptimize(breaks);
    state.PauseTiming();
    e.undo();
    state.ResumeTiming();
  }
  setEntries(state, e);
}
BENCHMARK(BM_KeyPressWithRefresh)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// One fret key at the end with the view model the refresh builds in one
// call (one layout for the score text, the beats and the line breaks), on a
// document whose notes carry fingers.
void BM_KeyPressWithViewModel(benchmark::State& state) {
  EditorOptions options;
  options.doc = bench::fingeredDocument(static_cast<int>(state.range(0)));
  EditorEngine e(std::move(options));
  e.cursor = e.entryCount();
  KeyStroke five;
  five.code = "Digit5";
  for (auto _ : state) {
    std::vector<std::string> notices = e.key(five);
    ScoreViewModel model = buildViewModel(e.doc);
    StatusRecord status = e.status();
    std::vector<Effect> effects = e.takeEffects();
    benchmark::DoNotOptimize(notices);
    benchmark::DoNotOptimize(model);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(effects);
    state.PauseTiming();
    e.undo();
    state.ResumeTiming();
  }
  setEntries(state, e);
}
BENCHMARK(BM_KeyPressWithViewModel)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// A key that only moves the caret, with what the refresh after it reads: the
// document is unchanged, so no view model is built.
void BM_CaretKey(benchmark::State& state) {
  EditorOptions options;
  options.doc = bench::fingeredDocument(static_cast<int>(state.range(0)));
  EditorEngine e(std::move(options));
  e.cursor = 100;
  KeyStroke left;
  left.code = "ArrowLeft";
  KeyStroke right;
  right.code = "ArrowRight";
  bool toLeft = false;
  for (auto _ : state) {
    toLeft = !toLeft;
    std::vector<std::string> notices = e.key(toLeft ? left : right);
    StatusRecord status = e.status();
    std::vector<Effect> effects = e.takeEffects();
    benchmark::DoNotOptimize(notices);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(effects);
  }
  setEntries(state, e);
}
BENCHMARK(BM_CaretKey)->Arg(1000)->Unit(benchmark::kMicrosecond);

const SavedAudio kSong{"/songs/take.mp3", 1.5, 9.25, 80};

// Opening a document file text into the engine, as the page's open does.
void BM_OpenFile(benchmark::State& state) {
  const std::string text =
      serializeDocument(bench::fingeredDocument(static_cast<int>(state.range(0))), kSong);
  EditorEngine e;
  for (auto _ : state) {
    Expected<std::optional<SavedAudio>> opened = e.openFile(text);
    if (!opened) state.SkipWithError(opened.error().c_str());
    benchmark::DoNotOptimize(opened);
  }
  setEntries(state, e);
}
BENCHMARK(BM_OpenFile)->Arg(10000)->Unit(benchmark::kMillisecond);

// The file text of the engine's document with its song link, as a save writes it.
void BM_FileText(benchmark::State& state) {
  EditorOptions options;
  options.doc = bench::fingeredDocument(static_cast<int>(state.range(0)));
  EditorEngine e(std::move(options));
  e.audioLoaded(kSong.path, 60, kSong);
  for (auto _ : state) {
    std::string text = e.fileText();
    benchmark::DoNotOptimize(text);
  }
  setEntries(state, e);
}
BENCHMARK(BM_FileText)->Arg(10000)->Unit(benchmark::kMillisecond);

// Heap bytes of a text beyond its own record (libstdc++ keeps up to 15
// characters inside it).
std::size_t textHeap(const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; }

// Heap bytes an entry holds beyond its own record.
std::size_t entryHeap(const TabEntry& e) {
  std::size_t bytes = e.notes.capacity() * sizeof(TabNote);
  for (const TabNote& n : e.notes) {
    bytes += n.tech.capacity() * sizeof(std::string);
    for (const std::string& t : n.tech) bytes += textHeap(t);
    if (n.rf) bytes += textHeap(*n.rf);
  }
  if (e.marks && e.marks->section) bytes += textHeap(e.marks->section->label);
  return bytes;
}

// What every copy of a document holds of its own: the track list with the
// track's names and tuning (the entry list is shared).
std::size_t shellHeap(const TabDocument& doc) {
  std::size_t bytes = doc.tracks.capacity() * sizeof(TabTrack);
  for (const TabTrack& t : doc.tracks) {
    bytes += textHeap(t.name) + textHeap(t.tuning.id) + textHeap(t.tuning.name) + textHeap(t.tuning.family);
    bytes += t.tuning.strings.capacity() * sizeof(TuningString);
    for (const TuningString& s : t.tuning.strings) bytes += textHeap(s.slot);
  }
  return bytes;
}

// The bytes a set of documents holds together, each shared block once.
class HeldBytes {
 public:
  void add(const TabDocument& doc) {
    bytes_ += shellHeap(doc);
    for (const TabTrack& t : doc.tracks) {
      t.entries.visitBlocks([this](const void* block, std::size_t bytes, const TabEntry* entry) {
        if (!seen_.insert(block).second) return false;
        bytes_ += bytes + (entry != nullptr ? entryHeap(*entry) : 0);
        return true;
      });
    }
  }
  std::size_t bytes() const { return bytes_; }

 private:
  std::unordered_set<const void*> seen_;
  std::size_t bytes_ = 0;
};

// A document on its own, nothing shared.
std::size_t fullCopyBytes(const TabDocument& doc) {
  HeldBytes held;
  held.add(doc);
  return sizeof(TabDocument) + held.bytes();
}

// Types 10,000 notes into the middle of a 1,000-bar document (insert mode,
// across the strings) and measures what the undo history holds, against what
// 10,000 whole independent copies of the document would hold.
void BM_UndoHistoryMemory(benchmark::State& state) {
  constexpr int kNotes = 10000;
  const char* const codes[] = {"Digit3", "Digit5", "Digit7", "Backquote", "Digit2"};
  for (auto _ : state) {
    state.PauseTiming();
    EditorEngine e = engineAtTheEnd(1000);
    const std::size_t firstBytes = fullCopyBytes(e.doc);
    e.cursor = e.entryCount() / 2;
    e.insertMode = true;
    state.ResumeTiming();
    for (int i = 0; i < kNotes; ++i) {
      KeyStroke s;
      s.code = codes[i % 5];
      // none, Shift, Ctrl, Alt: the four strings of the bass.
      s.shift = i % 4 == 1;
      s.ctrl = i % 4 == 2;
      s.alt = i % 4 == 3;
      e.key(s);
    }
    state.PauseTiming();
    HeldBytes held;
    held.add(e.doc);
    const std::size_t current = held.bytes();
    for (const UndoStep& step : e.undoStack) held.add(step.doc);
    const std::size_t history = held.bytes() - current + e.undoStack.capacity() * sizeof(UndoStep);
    const double steps = static_cast<double>(e.undoStack.size());
    const double fullCopies = steps * static_cast<double>(firstBytes + fullCopyBytes(e.doc)) / 2;
    state.counters["steps"] = steps;
    state.counters["history_MB"] = static_cast<double>(history) / 1e6;
    state.counters["bytes_per_step"] = static_cast<double>(history) / steps;
    state.counters["full_copies_MB"] = fullCopies / 1e6;
    state.counters["document_MB"] = static_cast<double>(fullCopyBytes(e.doc)) / 1e6;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoHistoryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brindlet
