/*
 * Lays a track's entries out into bars in a single walk, cutting notes that run past a barline
 * into pieces. The walk carries the time signature, key and tempo in force and the ticks already
 * filled in the last bar; each entry may change these, open bars and add pieces. Bars are opened
 * only when an entry needs one, so a track that ends on a full bar gets no empty bar after it. The
 * functions at the end derive line breaks, entry boundaries and repeat spans from the finished
 * bars.
 */
#include "document/layout.h"

#include <algorithm>

#include "document/rhythm.h"

namespace brindlet {

const char* simileName(Simile s) {
  switch (s) {
    case Simile::simple:
      return "simple";
    case Simile::firstOfDouble:
      return "firstOfDouble";
    case Simile::secondOfDouble:
      return "secondOfDouble";
  }
  return "simple";
}

// Multiplies before dividing, to stay in whole ticks: with 13440 ticks to a whole note, 6/8 gives
// 6 * 13440 / 8 = 10080. A signature that is not positive gives 0, which callers take as a bar
// without room.
Ticks barCapacity(const TimeSignature& ts) {
  if (ts.beats <= 0 || ts.value <= 0) return 0;
  return static_cast<Ticks>(ts.beats) * kWholeNoteTicks / ts.value;
}

namespace {

class LayoutWalk {
 public:
  LayoutWalk(const TabDocument& doc, TrackLayout& out)
      : doc_(doc),
        out_(out),
        timeSignature_(doc.timeSignature),
        keySignature_(doc.keySignature),
        tempo_(doc.tempo) {}

  // Starts a bar with the values now in force. `isPickup` and the time signature must be set
  // before capacityOf, which reads both. Only bar 0 can be the pickup.
  void openBar() {
    const int index = static_cast<int>(out_.bars.size());
    LayoutBar& bar = out_.bars.emplace_back();
    bar.index = index;
    bar.timeSignature = timeSignature_;
    bar.keySignature = keySignature_;
    bar.tempo = tempo_;
    bar.isPickup = index == 0 && pickupOf(doc_) > 0;
    bar.capacity = capacityOf(bar);
    fill_ = 0;
  }

  // Needs at least one open bar, which layoutBars sees to before the first entry.
  LayoutBar& current() { return out_.bars.back(); }
  Ticks room() { return current().capacity - fill_; }

  void entry(std::size_t i, const TabEntry& e) {
    const BarMarks* marks = e.marks ? &*e.marks : nullptr;
    // A section, a change or a bar-repeat sign has to stand at the start of a bar, even if the bar
    // before it is left short.
    const bool opensBar = (marks != nullptr && (marks->section || marks->change)) || e.barRepeat;
    if (opensBar) {
      // A bar that is still empty is reused, so a section on the very first entry lands in bar 0.
      // The new values are applied after the opening, so they leave the bar before untouched.
      if (fill_ > 0) openBar();
      if (marks != nullptr && (marks->section || marks->change)) applyValues(*marks);
    } else if (room() <= 0) {
      openBar();
    }

    // Taken only now, since opening a bar can move the others in memory. For the same reason `bar`
    // is not used after the openBar further down.
    LayoutBar& bar = current();
    const int index = static_cast<int>(i);
    // Records the first entry that starts in this bar. A bar filled entirely by the rest of a
    // longer note keeps -1.
    if (bar.firstEntry == -1) bar.firstEntry = index;
    out_.entryBar.push_back(bar.index);

    if (marks != nullptr) {
      if (marks->repeatStart) bar.repeatStart = true;
      // Several entries in one bar may carry marks: the highest repeat count wins, while for the
      // ending the last one does.
      if (marks->repeatEnd) bar.repeatEnd = std::max(bar.repeatEnd, *marks->repeatEnd);
      if (marks->ending) bar.ending = marks->ending;
    }

    if (e.barRepeat) {
      const bool twoBars = *e.barRepeat == 2;
      bar.simile = twoBars ? Simile::firstOfDouble : Simile::simple;
      // The sign takes up the whole bar, so the next entry opens a new one. It adds no pieces, and
      // the second bar of a two-bar sign gets no first entry.
      fill_ = bar.capacity;
      if (twoBars) {
        openBar();
        current().simile = Simile::secondOfDouble;
        fill_ = current().capacity;
      }
      return;
    }

    const Ticks x = entryTicks(e);
    // Tuplets and lengths that cannot be split are written whole even past the barline. The excess
    // is not carried over: room falls to 0 or below, and the next bar starts empty.
    if (tupletOf(e) || x <= room() || !splittable(x)) {
      writeWhole(index, e, x);
      return;
    }
    split(index, x);
  }

 private:
  Ticks capacityOf(const LayoutBar& bar) const {
    return bar.isPickup ? pickupOf(doc_) : barCapacity(bar.timeSignature);
  }

  // Each value is settled by itself: the change comes before the section, and where neither gives
  // one the value in force stays.
  void applyValues(const BarMarks& marks) {
    const SectionMark* section = marks.section ? &*marks.section : nullptr;
    const BarChange* change = marks.change ? &*marks.change : nullptr;
    if (change != nullptr && change->timeSignature) {
      timeSignature_ = *change->timeSignature;
    } else if (section != nullptr && section->timeSignature) {
      timeSignature_ = *section->timeSignature;
    }
    if (change != nullptr && change->keySignature) {
      keySignature_ = *change->keySignature;
    } else if (section != nullptr && section->keySignature) {
      keySignature_ = *section->keySignature;
    }
    if (change != nullptr && change->tempo) {
      tempo_ = *change->tempo;
    } else if (section != nullptr && section->tempo) {
      tempo_ = *section->tempo;
    }
    // The bar was opened with the old values, so they are written again here, and the capacity
    // after the time signature it depends on. A pickup bar keeps its pickup length.
    LayoutBar& bar = current();
    bar.timeSignature = timeSignature_;
    bar.keySignature = keySignature_;
    bar.tempo = tempo_;
    bar.capacity = capacityOf(bar);
    if (section != nullptr) {
      bar.section = *section;
      // Bar 0 begins a line anyway and never gets a break.
      if (bar.index != 0) bar.lineBreak = section->newLine;
    }
  }

  void writeWhole(int index, const TabEntry& e, Ticks x) {
    out_.pieces.push_back(LayoutPiece{index, current().index, e.duration, e.dotted, false});
    fill_ += x;
  }

  // The chunks of an entry that runs past the barline: the room of this bar,
  // then at most one new bar each. Only the first and the last can fail to be
  // written with plain values; a bar that cannot take anything (a capacity of
  // 0 or less) makes the entry unsplittable.
  bool splittable(Ticks x) {
    const Ticks newBar = barCapacity(timeSignature_);
    Ticks first = room();
    if (first <= 0) return false;
    if (!isPlainWritable(first)) return false;
    Ticks left = x - first;
    if (left > 0 && newBar <= 0) return false;
    if (left > 0) {
      // A remainder of 0 means that the last bar is full, not empty. In 2/4 (6720 ticks) with 3360
      // left in the bar, a note of 13440 gives 3360, 6720 and 3360.
      const Ticks last = left % newBar == 0 ? newBar : left % newBar;
      if (!isPlainWritable(last) || !isPlainWritable(newBar < left ? newBar : left)) return false;
    }
    return true;
  }

  void split(int index, Ticks x) {
    // Bars opened here are never the pickup, so their capacity is this value.
    const Ticks newBar = barCapacity(timeSignature_);
    Ticks left = x;
    bool first = true;
    while (left > 0) {
      if (room() <= 0) openBar();
      // The caller splits only what is longer than the room, so the first chunk fills the bar
      // exactly.
      const Ticks chunk = first ? room() : std::min(left, newBar);
      splitPlainInto(chunk, values_);
      for (const PlainValue& pv : values_) {
        // One chunk may need several note values. `first` drops after the very first piece, so
        // every later one is marked as a continuation, within the same bar too.
        out_.pieces.push_back(LayoutPiece{index, current().index, pv.duration, pv.dotted, !first});
        first = false;
      }
      fill_ += chunk;
      left -= chunk;
    }
  }

  const TabDocument& doc_;
  TrackLayout& out_;
  TimeSignature timeSignature_;
  int keySignature_;
  int tempo_;
  Ticks fill_ = 0;
  std::vector<PlainValue> values_;  // kept between splits
};

}  // namespace

TrackLayout layoutBars(const TabDocument& doc, std::size_t track) {
  TrackLayout out;
  LayoutWalk walk(doc, out);
  // Comes before the track check, so an empty or unknown track still yields one bar.
  walk.openBar();
  if (track >= doc.tracks.size()) return out;
  const EntryList& entries = doc.tracks[track].entries;
  out.entryBar.reserve(entries.size());
  // Most bars hold four entries or more.
  out.bars.reserve(entries.size() / 4 + 1);
  // Pieces outnumber entries by the notes split at barlines.
  out.pieces.reserve(entries.size() + entries.size() / 4);
  std::size_t i = 0;
  for (const TabEntry& e : entries) walk.entry(i++, e);
  return out;
}

std::vector<int> lineBreakBars(const TabDocument& doc, std::size_t track) {
  return lineBreakBars(layoutBars(doc, track));
}

std::vector<int> lineBreakBars(const TrackLayout& layout) {
  std::vector<int> out;
  for (const LayoutBar& bar : layout.bars) {
    if (bar.lineBreak) out.push_back(bar.index);
  }
  return out;
}

std::vector<int> barStartEntries(const TabDocument& doc, std::size_t track) {
  const TrackLayout layout = layoutBars(doc, track);
  const int count = track < doc.tracks.size() ? static_cast<int>(doc.tracks[track].entries.size()) : 0;
  std::vector<int> out{0};
  for (const LayoutBar& bar : layout.bars) {
    // Skips bars where no entry starts (-1) and the 0 already in the list, which keeps the result
    // strictly rising.
    if (bar.firstEntry > out.back()) out.push_back(bar.firstEntry);
  }
  // Closes the list with the entry count, so neighbours bound each bar's entries: 10 entries with
  // bars starting at 0, 4 and 8 give 0, 4, 8, 10. An empty track gives just 0.
  if (count > out.back()) out.push_back(count);
  return out;
}

std::vector<RepeatSpan> repeatsOf(const std::vector<LayoutBar>& bars) {
  std::vector<RepeatSpan> out;
  int pending = -1;
  for (const LayoutBar& bar : bars) {
    // Tested before the end, so one bar can open and close a repeat. A second start replaces a
    // pending one, and a start without an end yields no span.
    if (bar.repeatStart) pending = bar.index;
    if (bar.repeatEnd > 0) {
      // An end without a pending start reaches back to bar 0.
      out.push_back(RepeatSpan{pending == -1 ? 0 : pending, bar.index, bar.repeatEnd});
      pending = -1;
    }
  }
  return out;
}

}  // namespace brindlet
