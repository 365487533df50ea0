/*
 * Edits the marks and signs that bars of track 0 carry: repeats, endings, sections and bar-repeat
 * signs. An edit takes one layout as a snapshot, decides from it, then writes through setBarMark
 * and clearBarMark, which turn a bar number into entry indices. The snapshot is not refreshed
 * after a write, so bar flags read later in the same edit still show the state before it. Edits
 * that can be refused return a refusal before touching the document, while setRepeat and
 * removeRepeat report nothing back.
 */
#include "document/structure.h"

#include <algorithm>
#include <string>
#include <utility>

#include "document/rhythm.h"

namespace brindlet {

namespace {

bool hasMark(const BarMarks& m, MarkName mark) {
  switch (mark) {
    case MarkName::section:
      return m.section.has_value();
    case MarkName::change:
      return m.change.has_value();
    case MarkName::repeatStart:
      return m.repeatStart;
    case MarkName::repeatEnd:
      return m.repeatEnd.has_value();
    case MarkName::ending:
      return m.ending.has_value();
  }
  // Each named mark returns inside the switch; this covers a value outside the enumerators.
  return false;
}

// Leaves the BarMarks record in place even when nothing is left in it; clearBarMark calls
// tidyMarks afterwards for that.
void deleteMark(BarMarks& m, MarkName mark) {
  switch (mark) {
    case MarkName::section:
      m.section.reset();
      break;
    case MarkName::change:
      m.change.reset();
      break;
    case MarkName::repeatStart:
      m.repeatStart = false;
      break;
    case MarkName::repeatEnd:
      m.repeatEnd.reset();
      break;
    case MarkName::ending:
      m.ending.reset();
      break;
  }
}

// The sign test comes first, so the cast never turns a negative bar into a huge index.
bool validBar(const TrackLayout& layout, int bar) {
  return bar >= 0 && static_cast<std::size_t>(bar) < layout.bars.size();
}

// With both ends valid and in order, every bar between them is valid too, so loops over the range
// may call barAt without another test.
bool validRange(const TrackLayout& layout, BarRange range) {
  return range.first <= range.last && validBar(layout, range.first) && validBar(layout, range.last);
}

// Does no bounds check: the bar must already have passed validBar or validRange.
const LayoutBar& barAt(const TrackLayout& layout, int bar) {
  return layout.bars[static_cast<std::size_t>(bar)];
}

// Bars count from 0 inside and from 1 in messages: bar 0 reads "1".
std::string barNumber(int bar) { return std::to_string(bar + 1); }

BarMarks endingMark(Ending kind) {
  BarMarks m;
  m.ending = kind;
  return m;
}

}  // namespace

std::optional<BarRange> markTarget(const TabDocument& doc, std::size_t cursor,
                                   std::optional<EntryRange> selection) {
  const std::size_t count = doc.tracks[0].entries.size();
  if (count == 0) return std::nullopt;
  const TrackLayout layout = layoutBars(doc);
  // Clamps to the last entry, so an index past the end gives the last bar. The early return above
  // keeps count - 1 from wrapping.
  const auto barOf = [&](std::size_t i) { return layout.entryBar[std::min(i, count - 1)]; };
  // `to` is exclusive: from 2 to 5 covers entries 2, 3 and 4, hence to - 1 below. An empty
  // selection falls through to the cursor.
  if (selection && selection->to > selection->from) {
    const int first = barOf(selection->from);
    return BarRange{first, std::max(first, barOf(selection->to - 1))};
  }
  const int bar = barOf(cursor == 0 ? 0 : cursor - 1);
  return BarRange{bar, bar};
}

std::vector<int> entriesInBar(const TrackLayout& layout, int bar) {
  std::vector<int> out;
  if (!validBar(layout, bar)) return out;
  const int first = barAt(layout, bar).firstEntry;
  // A negative firstEntry means no entry starts in this bar, as in the second bar of a two-bar
  // sign.
  if (first < 0) return out;
  for (std::size_t i = static_cast<std::size_t>(first);
       i < layout.entryBar.size() && layout.entryBar[i] == bar; ++i) {
    out.push_back(static_cast<int>(i));
  }
  return out;
}

void clearBarMark(TabDocument& doc, const TrackLayout& layout, int bar, MarkName mark) {
  EntryList& entries = doc.tracks[0].entries;
  for (const int i : entriesInBar(layout, bar)) {
    const std::size_t at = static_cast<std::size_t>(i);
    // Looks before calling mut, so entries without the mark are never opened for writing.
    if (!entries[at].marks || !hasMark(*entries[at].marks, mark)) continue;
    TabEntry& e = entries.mut(at);
    deleteMark(*e.marks, mark);
    tidyMarks(e);
  }
}

bool setBarMark(TabDocument& doc, const TrackLayout& layout, int bar, const BarMarks& marks) {
  if (!validBar(layout, bar) || barAt(layout, bar).firstEntry < 0) return false;
  // Nothing to write still counts as success, but returns before an empty record could be created
  // on the entry.
  if (marks.empty()) return true;
  TabEntry& e = doc.tracks[0].entries.mut(static_cast<std::size_t>(barAt(layout, bar).firstEntry));
  BarMarks& into = e.marks ? *e.marks : e.marks.emplace();
  if (marks.section) into.section = marks.section;
  if (marks.change) into.change = marks.change;
  // A false repeatStart means "not given" here, so this function can only turn the flag on;
  // clearBarMark turns it off.
  if (marks.repeatStart) into.repeatStart = true;
  if (marks.repeatEnd) into.repeatEnd = marks.repeatEnd;
  if (marks.ending) into.ending = marks.ending;
  return true;
}

std::optional<RepeatSpan> findRepeat(const TabDocument& doc, BarRange range, bool exact) {
  for (const RepeatSpan& r : repeatsOf(layoutBars(doc).bars)) {
    // The loose test looks only at the range's first bar: with a repeat over bars 2 to 5, the
    // range 4 to 9 matches, while the exact test rejects it.
    if (exact ? r.start == range.first && r.end == range.last
              : r.start <= range.first && range.first <= r.end) {
      return r;
    }
  }
  return std::nullopt;
}

EditResult checkNewRepeat(const TabDocument& doc, BarRange range) {
  const TrackLayout layout = layoutBars(doc);
  for (const RepeatSpan& r : repeatsOf(layout.bars)) {
    // Both ends are inclusive. Against a repeat over 0 to 3, the range 3 to 5 is refused and 4 to
    // 5 passes. A repeat over exactly the same bars is refused as well, so this check does not
    // suit a change of count.
    if (r.start <= range.last && range.first <= r.end) return refusal("Repeats can't overlap");
  }
  // Only the two end bars carry signs, so bars between them may lack an entry. A one-bar range
  // simply tests the same bar twice.
  for (const int bar : {range.first, range.last}) {
    if (!validBar(layout, bar) || barAt(layout, bar).firstEntry < 0) {
      return refusal("Bar " + barNumber(bar) + " has no note of its own to hold the repeat sign");
    }
  }
  return EditResult{true, std::nullopt, std::nullopt};
}

// Expects an entry starting in both end bars, which checkNewRepeat tests; setBarMark writes
// nothing to a bar without one.
void setRepeat(TabDocument& doc, BarRange range, int count) {
  // Repeat marks never move a barline: one layout serves every write.
  const TrackLayout layout = layoutBars(doc);
  // The old signs may sit on any entry of their bar, whereas setBarMark writes only to the first,
  // so they are cleared before the new ones go in.
  for (const RepeatSpan& r : repeatsOf(layout.bars)) {
    if (r.start != range.first || r.end != range.last) continue;
    clearBarMark(doc, layout, r.start, MarkName::repeatStart);
    clearBarMark(doc, layout, r.end, MarkName::repeatEnd);
  }
  BarMarks start;
  start.repeatStart = true;
  setBarMark(doc, layout, range.first, start);
  BarMarks end;
  end.repeatEnd = count;
  setBarMark(doc, layout, range.last, end);
}

void removeRepeat(TabDocument& doc, BarRange range) {
  const TrackLayout layout = layoutBars(doc);
  if (!validRange(layout, range)) return;
  clearBarMark(doc, layout, range.first, MarkName::repeatStart);
  clearBarMark(doc, layout, range.last, MarkName::repeatEnd);
  for (int bar = range.first; bar <= range.last; ++bar) {
    // Only first endings go; a last ending inside the range stays.
    if (barAt(layout, bar).ending == Ending::first) clearBarMark(doc, layout, bar, MarkName::ending);
  }
  // Stops at the first bar that is not a last ending: after a repeat over 0 to 3 with last endings
  // on 4, 5 and 7, bars 4 and 5 are cleared and 7 is kept.
  for (int bar = range.last + 1; validBar(layout, bar) && barAt(layout, bar).ending == Ending::last; ++bar) {
    clearBarMark(doc, layout, bar, MarkName::ending);
  }
}

EditResult toggleEnding(TabDocument& doc, BarRange range) {
  const char* const misplaced = "An ending goes on the last bars of a repeat, or right after it";
  const TrackLayout layout = layoutBars(doc);
  if (!validRange(layout, range)) return refusal(misplaced);

  // Either kind of ending counts, and a single bar without one turns the call into setting endings
  // instead of removing them.
  bool allEnded = true;
  for (int bar = range.first; bar <= range.last; ++bar) allEnded = allEnded && barAt(layout, bar).ending;
  if (allEnded) {
    for (int bar = range.first; bar <= range.last; ++bar) clearBarMark(doc, layout, bar, MarkName::ending);
    return done("Ending removed");
  }

  const std::vector<RepeatSpan> repeats = repeatsOf(layout.bars);
  std::optional<Ending> kind;
  int count = 0;
  for (const RepeatSpan& r : repeats) {
    // The strict start test leaves at least one bar of the repeat before its ending. For a repeat
    // over 0 to 3, the range 2 to 3 becomes a first ending, 4 to 4 a last ending, and 0 to 3
    // matches neither.
    if (r.end == range.last && r.start < range.first) {
      kind = Ending::first;
      count = r.count;
      break;
    }
  }
  if (!kind) {
    for (const RepeatSpan& r : repeats) {
      if (r.end == range.first - 1) {
        kind = Ending::last;
        count = r.count;
        break;
      }
    }
  }
  if (!kind) return refusal(misplaced);
  // Checked for the whole range before the writing loop, so a refusal never leaves some bars
  // marked and others not.
  for (int bar = range.first; bar <= range.last; ++bar) {
    if (barAt(layout, bar).firstEntry < 0) return refusal("Every bar of an ending needs a note of its own");
  }

  for (int bar = range.first; bar <= range.last; ++bar) {
    // The bar's ending is the last one written on any of its entries, so a
    // mark left on a later entry would win over the new one.
    clearBarMark(doc, layout, bar, MarkName::ending);
    setBarMark(doc, layout, bar, endingMark(*kind));
  }
  // The last ending is the final pass and the first ending covers the passes before it: with a
  // count of 4 the notices are "Ending 4" and "Ending 1–3".
  if (*kind == Ending::last) return done("Ending " + std::to_string(count));
  return done(count == 2 ? std::string("Ending 1") : "Ending 1\xE2\x80\x93" + std::to_string(count - 1));
}

// The layout must belong to the document as it stands, because its pieces hold entry indices.
Ticks barFill(const TabDocument& doc, const TrackLayout& layout, int bar) {
  const EntryList& entries = doc.tracks[0].entries;
  // Pieces run in entry order, so their bars never go down.
  auto piece = std::lower_bound(layout.pieces.begin(), layout.pieces.end(), bar,
                                [](const LayoutPiece& p, int b) { return p.bar < b; });
  Ticks fill = 0;
  for (; piece != layout.pieces.end() && piece->bar == bar; ++piece) {
    const TabEntry& e = entries[static_cast<std::size_t>(piece->entry)];
    // A tuplet entry counts its full entryTicks. Other entries count only the piece in this bar,
    // so a note split over a barline adds just its own share to each side.
    fill += tupletOf(e) ? entryTicks(e) : plainTicks(piece->duration, piece->dotted);
  }
  return fill;
}

EditResult insertBarRepeat(TabDocument& doc, BarRange range) {
  if (range.size() < 1 || range.size() > 2) return refusal("Select one or two bars to repeat");
  const TrackLayout layout = layoutBars(doc);
  for (int bar = range.first; bar <= range.last; ++bar) {
    // A bar-repeat bar has a fill of 0, so it passes by its simile mark instead of by reaching
    // capacity.
    const bool complete = validBar(layout, bar) && (barAt(layout, bar).simile.has_value() ||
                                                    barFill(doc, layout, bar) == barAt(layout, bar).capacity);
    if (!complete) return refusal("Bar " + barNumber(bar) + " isn't complete");
  }
  const int after = range.last + 1;
  // Inserting before the second bar of a two-bar sign would cut it in half.
  if (validBar(layout, after) && barAt(layout, after).firstEntry < 0) {
    return refusal("Bar " + barNumber(range.last) + " isn't complete");
  }

  EntryList& entries = doc.tracks[0].entries;
  // The sign goes before the first entry of the following bar, or at the end of the track when the
  // range holds the last bar.
  const std::size_t at =
      validBar(layout, after) ? static_cast<std::size_t>(barAt(layout, after).firstEntry) : entries.size();
  TabEntry sign;
  sign.duration = 1;
  sign.barRepeat = range.size();
  entries.insert(at, std::move(sign));
  return EditResult{true, range.size() == 1 ? "Bar repeated" : "Two bars repeated", static_cast<int>(at)};
}

// Writes to the given entry itself, not to the head of its bar; barHead finds that one. An index
// past the end is ignored.
void setSectionMark(TabDocument& doc, std::size_t entry, std::optional<SectionMark> section) {
  EntryList& entries = doc.tracks[0].entries;
  if (entry >= entries.size()) return;
  if (section) {
    TabEntry& e = entries.mut(entry);
    (e.marks ? *e.marks : e.marks.emplace()).section = std::move(section);
    return;
  }
  // Leaves before calling mut when there is no section to delete.
  if (!entries[entry].marks || !entries[entry].marks->section) return;
  TabEntry& e = entries.mut(entry);
  e.marks->section.reset();
  tidyMarks(e);
}

std::optional<std::size_t> barHead(const TabDocument& doc, std::size_t entry) {
  if (entry >= doc.tracks[0].entries.size()) return std::nullopt;
  const TrackLayout layout = layoutBars(doc);
  // firstEntry cannot be negative here, since the entry itself starts in this bar.
  return static_cast<std::size_t>(barAt(layout, layout.entryBar[entry]).firstEntry);
}

std::optional<BarMarks> mergeMarks(const std::optional<BarMarks>& a, const std::optional<BarMarks>& b) {
  if (!a) return b;
  if (!b) return a;
  // Starts from a's record and fills its gaps from b.
  BarMarks m = *a;
  if (!m.section) m.section = b->section;
  if (!m.repeatStart) m.repeatStart = b->repeatStart;
  if (!m.ending) m.ending = b->ending;
  // A missing count reads as 0, so it loses to any real one: none and 3 give 3, 2 and 4 give 4.
  if (a->repeatEnd || b->repeatEnd)
    m.repeatEnd = std::max(a->repeatEnd.value_or(0), b->repeatEnd.value_or(0));
  if (a->change || b->change) {
    // Runs the other way round: starts from b's change and lets a's members overwrite it. With
    // tempo 90 in `a`, and tempo 120 plus a key in `b`, the result is 90 with b's key.
    BarChange c = b->change.value_or(BarChange{});
    if (a->change) {
      if (a->change->timeSignature) c.timeSignature = a->change->timeSignature;
      if (a->change->keySignature) c.keySignature = a->change->keySignature;
      if (a->change->tempo) c.tempo = a->change->tempo;
    }
    m.change = std::move(c);
  }
  return m;
}

}  // namespace brindlet
