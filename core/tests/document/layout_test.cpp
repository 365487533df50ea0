/*
 * Checks how a track's entries are laid out into bars and written pieces. The layout tests build a
 * small document, pass it to layoutBars and compare the bars, the pieces and entryBar, which holds
 * the bar each entry starts in. repeatsOf, lineBreakBars and barStartEntries are checked on the
 * same documents or on hand-made bars. Lengths are in ticks, 13440 to a whole note, 3360 to a
 * quarter and 420 to a 32nd, so each expected split can be worked out by subtraction.
 */
#include "document/layout.h"

#include <gtest/gtest.h>

#include "document/rhythm.h"
#include "tests/builders.h"

namespace brindlet {
namespace {

using test::barRepeat;
using test::docWith;
using test::hit;
using test::rest;
using test::section;
using test::triplet;
using test::withMarks;

struct Piece {
  int entry;
  int bar;
  // The note value as its denominator, not a tick count: 2 is a half, 32 a 32nd.
  int duration;
  bool dotted;
  // True for every piece of an entry after its first, even when both lie in the same bar.
  bool carried;
};

void expectPieces(const TrackLayout& layout, const std::vector<Piece>& expected) {
  // ASSERT returns from this helper on a wrong size, so the loop cannot index past layout.pieces;
  // the calling test still goes on.
  ASSERT_EQ(layout.pieces.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const LayoutPiece& p = layout.pieces[i];
    const Piece& e = expected[i];
    EXPECT_EQ(p.entry, e.entry) << "piece " << i;
    EXPECT_EQ(p.bar, e.bar) << "piece " << i;
    EXPECT_EQ(p.duration, e.duration) << "piece " << i;
    EXPECT_EQ(p.dotted, e.dotted) << "piece " << i;
    EXPECT_EQ(p.carried, e.carried) << "piece " << i;
  }
}

BarMarks marksWith(std::optional<SectionMark> s, std::optional<BarChange> c = std::nullopt) {
  BarMarks m;
  m.section = std::move(s);
  m.change = std::move(c);
  return m;
}

// The capacity is 13440 times the upper number over the lower one: 7/8 gives 13440 / 8 * 7 =
// 11760. A zero in either place gives 0 instead of a division by zero.
TEST(BarCapacity, FromTimeSignature) {
  EXPECT_EQ(barCapacity({4, 4}), 13440);
  EXPECT_EQ(barCapacity({3, 4}), 10080);
  EXPECT_EQ(barCapacity({6, 8}), 10080);
  EXPECT_EQ(barCapacity({7, 8}), 11760);
  EXPECT_EQ(barCapacity({5, 4}), 16800);
  EXPECT_EQ(barCapacity({1, 32}), 420);
  EXPECT_EQ(barCapacity({0, 4}), 0);
  EXPECT_EQ(barCapacity({4, 0}), 0);
}

TEST(Layout, EmptyTrackGivesOneBar) {
  TabDocument doc = docWith({});
  TrackLayout layout = layoutBars(doc);
  ASSERT_EQ(layout.bars.size(), 1u);
  EXPECT_EQ(layout.bars[0].index, 0);
  // -1 marks a bar in which no entry starts. barStartEntries still reports 0, the position a first
  // entry would take.
  EXPECT_EQ(layout.bars[0].firstEntry, -1);
  EXPECT_EQ(layout.bars[0].capacity, 13440);
  EXPECT_TRUE(layout.pieces.empty());
  EXPECT_TRUE(layout.entryBar.empty());
  EXPECT_TRUE(lineBreakBars(doc).empty());
  EXPECT_EQ(barStartEntries(doc), std::vector<int>{0});
  EXPECT_TRUE(repeatsOf(layout.bars).empty());

  doc.pickupTicks = 3360;
  layout = layoutBars(doc);
  EXPECT_EQ(layout.bars[0].capacity, 3360);
  EXPECT_TRUE(layout.bars[0].isPickup);
}

TEST(Layout, SplitsAndTiesAcrossBarlines) {
  // 4/4: a dotted half then a half.
  TrackLayout layout = layoutBars(docWith({hit(2, true), hit(2)}));
  // The dotted half uses 10080 of the 13440 ticks, so the second entry's 6720 are cut into 3360 on
  // each side of the barline. entryBar stays 0 for it because it records the start, not the end.
  expectPieces(layout, {{0, 0, 2, true, false}, {1, 0, 4, false, false}, {1, 1, 4, false, true}});
  EXPECT_EQ(layout.entryBar, (std::vector<int>{0, 0}));

  // 3/4: a whole note.
  layout = layoutBars(docWith({hit(1)}, {3, 4}));
  // A 3/4 bar holds 10080 ticks, a dotted half; the remaining 3360 of the whole note are carried
  // over as a quarter.
  expectPieces(layout, {{0, 0, 2, true, false}, {0, 1, 4, false, true}});

  // A pickup of a quarter and a half as the first entry.
  TabDocument doc = docWith({hit(2)});
  doc.pickupTicks = 3360;
  layout = layoutBars(doc);
  expectPieces(layout, {{0, 0, 4, false, false}, {0, 1, 4, false, true}});
  EXPECT_TRUE(layout.bars[0].isPickup);
  EXPECT_FALSE(layout.bars[1].isPickup);
  EXPECT_EQ(layout.bars[1].capacity, 13440);
}

TEST(Layout, TheWritabilityLookAheadPicksTheChunks) {
  // Room 1050 after a dotted 32nd, a dotted half and an 8th; then a quarter.
  TrackLayout layout = layoutBars(docWith({hit(32, true), hit(2, true), hit(8), hit(4)}));
  // Taking the largest value that fits in 1050 would pick a 16th (840) and strand 210 ticks, which
  // no plain value can write. So the room is filled with 630 + 420, and the quarter's other 2310
  // ticks become 1680 + 630 in bar 1.
  expectPieces(layout, {{0, 0, 32, true, false},
                        {1, 0, 2, true, false},
                        {2, 0, 8, false, false},
                        {3, 0, 32, true, false},
                        {3, 0, 32, false, true},
                        {3, 1, 8, false, true},
                        {3, 1, 32, true, true}});
}

TEST(Layout, UnwritableTailsWriteTheEntryWhole) {
  // One 32nd of room, then a dotted 32nd: the tail would be 210 ticks.
  std::vector<TabEntry> entries;
  for (int i = 0; i < 31; ++i) entries.push_back(hit(32));
  entries.push_back(hit(32, true));
  entries.push_back(hit(4));
  TrackLayout layout = layoutBars(docWith(entries));
  // The 31 32nds use 13020 ticks and leave 420. Cutting the 630-tick entry there would leave a
  // tail of 210, so it stays in bar 0 as one piece, runs past the capacity, and the quarter starts
  // bar 1.
  EXPECT_EQ(layout.entryBar[31], 0);
  EXPECT_FALSE(layout.pieces[31].carried);
  EXPECT_EQ(layout.pieces.size(), 33u);
  EXPECT_EQ(layout.entryBar[32], 1);

  // An incomplete 8th-triplet group leaves a room no multiple of 210.
  layout = layoutBars(docWith({triplet(8), hit(1), hit(4)}));
  // The triplet 8th takes 1120 ticks and leaves 12320, which plain values cannot fill, so the
  // whole note is written in one piece in bar 0.
  EXPECT_EQ(layout.entryBar, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(layout.pieces.size(), 3u);
}

TEST(Layout, TupletEntriesAreNeverSplit) {
  TrackLayout layout = layoutBars(docWith({hit(4), hit(4), hit(4), triplet(4), triplet(4), triplet(4)}));
  // Three quarters leave 3360 ticks and each triplet quarter takes 2240. The second one starts
  // with 1120 left and is kept whole past the barline, so the third opens bar 1.
  EXPECT_EQ(layout.entryBar, (std::vector<int>{0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(layout.pieces.size(), 6u);
}

TEST(Layout, SectionsOpenBarsAndBreakLines) {
  // On the first entry: the bar's values, no line break.
  SectionMark first = section("Intro");
  first.tempo = 90;
  TrackLayout layout = layoutBars(docWith({withMarks(hit(1), marksWith(first))}));
  EXPECT_EQ(layout.bars[0].tempo, 90);
  EXPECT_FALSE(layout.bars[0].lineBreak);
  ASSERT_TRUE(layout.bars[0].section.has_value());
  EXPECT_EQ(layout.bars[0].section->label, "Intro");

  // In the middle of a bar: that bar ends short and the section opens a new one.
  TabDocument doc = docWith({hit(4), withMarks(hit(4), marksWith(section("Verse"))), hit(4)});
  layout = layoutBars(doc);
  // The first bar ends after a single quarter, 3360 of its 13440 ticks, because the section forces
  // its entry into bar 1.
  EXPECT_EQ(layout.entryBar, (std::vector<int>{0, 1, 1}));
  EXPECT_TRUE(layout.bars[1].lineBreak);
  EXPECT_EQ(lineBreakBars(doc), std::vector<int>{1});

  // With false as its second argument the section still opens a new bar, but that bar gets no line
  // break.
  layout = layoutBars(docWith({hit(4), withMarks(hit(4), marksWith(section("Verse", false)))}));
  EXPECT_EQ(layout.entryBar, (std::vector<int>{0, 1}));
  EXPECT_FALSE(layout.bars[1].lineBreak);
}

TEST(Layout, ChangeBeatsSectionAndValuesCarryOver) {
  SectionMark s = section("B");
  s.tempo = 90;
  s.timeSignature = TimeSignature{3, 4};
  BarChange c;
  c.tempo = 100;
  TrackLayout layout = layoutBars(docWith({hit(1), withMarks(hit(2, true), marksWith(s, c)), hit(2, true)}));
  ASSERT_EQ(layout.bars.size(), 3u);
  // Both marks set a tempo and the change's 100 beats the section's 90. The change has no time
  // signature, so the section's 3/4 still applies, and bar 2 inherits both values without any
  // marks.
  EXPECT_EQ(layout.bars[1].tempo, 100);
  EXPECT_EQ(layout.bars[1].timeSignature, (TimeSignature{3, 4}));
  EXPECT_EQ(layout.bars[1].capacity, 10080);
  EXPECT_EQ(layout.bars[2].tempo, 100);
  EXPECT_EQ(layout.bars[2].timeSignature, (TimeSignature{3, 4}));
  EXPECT_EQ(layout.bars[0].tempo, 120);
}

TEST(Layout, PickupCapacityStaysWhateverTheTimeSignature) {
  BarChange c;
  c.timeSignature = TimeSignature{3, 4};
  TabDocument doc = docWith({withMarks(hit(4), marksWith(std::nullopt, c)), hit(4)});
  doc.pickupTicks = 3360;
  TrackLayout layout = layoutBars(doc);
  // The 3/4 change is recorded on the pickup bar, but its room stays at pickupTicks; the new 10080
  // first counts in bar 1.
  EXPECT_EQ(layout.bars[0].capacity, 3360);
  EXPECT_EQ(layout.bars[0].timeSignature, (TimeSignature{3, 4}));
  EXPECT_EQ(layout.bars[1].capacity, 10080);
}

TEST(Layout, BarRepeatSigns) {
  TabDocument doc = docWith({hit(1), hit(1), barRepeat(2), hit(1)});
  TrackLayout layout = layoutBars(doc);
  ASSERT_EQ(layout.bars.size(), 5u);
  EXPECT_EQ(layout.bars[2].simile, Simile::firstOfDouble);
  // The double sign is one entry spread over two bars: bar 2 owns entry 2 and bar 3 has no entry
  // of its own. The sign yields no piece, hence three pieces for four entries.
  EXPECT_EQ(layout.bars[2].firstEntry, 2);
  EXPECT_EQ(layout.bars[3].simile, Simile::secondOfDouble);
  EXPECT_EQ(layout.bars[3].firstEntry, -1);
  EXPECT_EQ(layout.entryBar, (std::vector<int>{0, 1, 2, 4}));
  EXPECT_EQ(layout.pieces.size(), 3u);
  // The last value, 4, is the position just after the four entries.
  EXPECT_EQ(barStartEntries(doc), (std::vector<int>{0, 1, 2, 3, 4}));

  // A sign after a short bar opens its own bar.
  layout = layoutBars(docWith({hit(4), barRepeat(1), hit(4)}));
  EXPECT_EQ(layout.entryBar, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(layout.bars[1].simile, Simile::simple);
}

TEST(Layout, MarksCountForTheBarTheirEntryStartsIn) {
  BarMarks firstEnding;
  firstEnding.ending = Ending::first;
  firstEnding.repeatEnd = 3;
  BarMarks lastEnding;
  lastEnding.ending = Ending::last;
  lastEnding.repeatEnd = 2;
  BarMarks start;
  start.repeatStart = true;
  TrackLayout layout = layoutBars(docWith(
      {hit(2), withMarks(hit(4), firstEnding), withMarks(hit(4), lastEnding), withMarks(hit(1), start)}));
  // The half and both marked quarters share bar 0, so their marks are merged there: the later
  // ending replaces the first, while repeatEnd stays 3 although the later mark says 2.
  EXPECT_EQ(layout.bars[0].ending, Ending::last);
  EXPECT_EQ(layout.bars[0].repeatEnd, 3);
  EXPECT_TRUE(layout.bars[1].repeatStart);
}

TEST(Layout, RepeatsOf) {
  std::vector<LayoutBar> bars(7);
  for (int i = 0; i < 7; ++i) bars[i].index = i;
  bars[1].repeatEnd = 2;
  bars[3].repeatEnd = 4;
  bars[5].repeatStart = true;
  bars[5].repeatEnd = 3;
  // An end without a start sign reaches back to bar 0, and an earlier end does not move that
  // start: the second span is 0 to 3, not 2 to 3. A bar with both signs repeats alone.
  EXPECT_EQ(repeatsOf(bars), (std::vector<RepeatSpan>{{0, 1, 2}, {0, 3, 4}, {5, 5, 3}}));

  std::vector<LayoutBar> other(5);
  for (int i = 0; i < 5; ++i) other[i].index = i;
  other[2].repeatStart = true;
  other[4].repeatEnd = 3;
  EXPECT_EQ(repeatsOf(other), (std::vector<RepeatSpan>{{2, 4, 3}}));
}

// Documents read from files may hold values the editor never writes; the
// layout must still finish and stay in bounds.
TEST(Layout, HostileValuesFinish) {
  // These signatures give bars with zero or negative room, or room that plain values cannot fill:
  // 1/64 of a whole note is 210 ticks, and 3/5 is 8064, no multiple of 210. Every entry must still
  // get its slot in entryBar.
  for (TimeSignature ts : {TimeSignature{0, 4}, TimeSignature{-3, 4}, TimeSignature{4, 0},
                           TimeSignature{4, -8}, TimeSignature{1, 64}, TimeSignature{3, 5}}) {
    TrackLayout layout = layoutBars(docWith({hit(1), hit(2), hit(4, true), rest(32)}, ts));
    EXPECT_EQ(layout.entryBar.size(), 4u);
    for (const LayoutPiece& p : layout.pieces) EXPECT_LT(p.bar, static_cast<int>(layout.bars.size()));
  }
  TabDocument doc = docWith({hit(7), hit(0), hit(-4), hit(1)});
  doc.pickupTicks = -100;
  TrackLayout layout = layoutBars(doc);
  EXPECT_EQ(layout.entryBar.size(), 4u);

  TabDocument strings = docWith({test::entry(4, {test::note(99, 3)})});
  EXPECT_EQ(layoutBars(strings).pieces.size(), 1u);
  EXPECT_EQ(layoutBars(strings, 5).entryBar.size(), 0u);  // no such track
}

TEST(Layout, EveryPieceLiesInItsEntrysBarOrLater) {
  std::vector<TabEntry> entries;
  const int values[] = {1, 2, 4, 8, 16, 32};
  // As 7 leaves 1 when divided by 6, the index simply cycles through the six values. Every fifth
  // entry is dotted, so each value occurs both plain and dotted within 30 entries.
  for (int i = 0; i < 300; ++i) entries.push_back(hit(values[(i * 7) % 6], i % 5 == 0));
  const TabDocument doc = docWith(entries, {7, 8});
  const TrackLayout layout = layoutBars(doc);
  Ticks total = 0;
  for (const TabEntry& e : doc.tracks[0].entries) total += entryTicks(e);
  Ticks written = 0;
  for (const LayoutPiece& p : layout.pieces) {
    EXPECT_GE(p.bar, layout.entryBar[p.entry]);
    written += plainTicks(p.duration, p.dotted);
  }
  // Splitting may neither lose nor add time: the written pieces sum to the entries' own ticks,
  // whether an entry was cut or kept whole.
  EXPECT_EQ(written, total);
}

}  // namespace
}  // namespace brindlet
