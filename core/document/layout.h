// The bar layout: bars derived afresh from a track's entry list.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "document/model.h"

namespace brindlet {

// Holds the result of laying out one track: its bars, the pieces its entries take up in them, and
// the repeat spans read from the bars. Bars and entries are referred to by plain int, so a layout
// fits only the entry list it was computed from and goes stale once that list changes.
enum class Simile { simple, firstOfDouble, secondOfDouble };
const char* simileName(Simile s);

struct LayoutBar {
  int index = 0;
  // In ticks; a full 3/4 bar holds 3 × 13440 / 4 = 10080.
  Ticks capacity = 0;
  TimeSignature timeSignature;
  int keySignature = 0;
  int tempo = 120;
  bool repeatStart = false;
  int repeatEnd = 0;
  bool isPickup = false;
  bool lineBreak = false;
  // Starts at -1, which is no valid position, so test it before indexing the entries.
  int firstEntry = -1;
  std::optional<SectionMark> section;
  std::optional<Ending> ending;
  std::optional<Simile> simile;
};

struct LayoutPiece {
  int entry = 0;
  int bar = 0;
  int duration = 4;
  bool dotted = false;
  bool carried = false;
};

struct TrackLayout {
  std::vector<LayoutBar> bars;
  std::vector<LayoutPiece> pieces;
  std::vector<int> entryBar;
};

struct RepeatSpan {
  int start = 0;
  int end = 0;
  int count = 0;
  friend bool operator==(const RepeatSpan&, const RepeatSpan&) = default;
};

// beats × 13440 / value; 0 for a signature no bar can be made of.
Ticks barCapacity(const TimeSignature& ts);

TrackLayout layoutBars(const TabDocument& doc, std::size_t track = 0);
std::vector<int> lineBreakBars(const TabDocument& doc, std::size_t track = 0);
std::vector<int> lineBreakBars(const TrackLayout& layout);
std::vector<int> barStartEntries(const TabDocument& doc, std::size_t track = 0);
std::vector<RepeatSpan> repeatsOf(const std::vector<LayoutBar>& bars);

}  // namespace brindlet
