/*
 * Tests the edits that work on whole bars: repeats, endings, bar repeat signs, section marks and
 * the merging of marks. Marks are stored on entries, while the edits take bar numbers, so the
 * tests go through layoutBars to find which entry lies in which bar and to read the result as a
 * player of the bars would see it. Many cases compare the document with a copy taken before the
 * call, because a refused edit must leave it unchanged. Bars count from 0 in the code and from 1
 * in messages.
 */
#include "document/structure.h"

#include <gtest/gtest.h>

#include "document/rhythm.h"
#include "tests/builders.h"

namespace brindlet {
namespace {

using test::barRepeat;
using test::docWith;
using test::hit;
using test::repeatStartMarks;
using test::section;
using test::sectionMarks;
using test::triplet;
using test::wholeBars;
using test::withMarks;

BarMarks endMark(int count, std::optional<Ending> ending = std::nullopt) {
  BarMarks m;
  m.repeatEnd = count;
  m.ending = ending;
  return m;
}

BarMarks endingMark(Ending e) {
  BarMarks m;
  m.ending = e;
  return m;
}

// n one-bar entries, with marks on some of them.
TabDocument barsWith(int n, const std::vector<std::pair<int, BarMarks>>& marks) {
  // Each entry fills one bar, so an entry's index is also its bar number. The mark replaces
  // whatever the entry had, so a bar listed twice keeps the last one.
  std::vector<TabEntry> entries = wholeBars(n);
  for (const auto& [at, m] : marks) entries[static_cast<std::size_t>(at)].marks = m;
  return docWith(std::move(entries));
}

std::vector<std::optional<Ending>> endingsOf(const TabDocument& doc) {
  std::vector<std::optional<Ending>> out;
  // The ending comes from the layout, which reads it for the bar as a whole, so a mark on a later
  // entry of the bar shows up as well.
  for (const LayoutBar& bar : layoutBars(doc).bars) out.push_back(bar.ending);
  return out;
}

std::vector<RepeatSpan> repeatsIn(const TabDocument& doc) { return repeatsOf(layoutBars(doc).bars); }

TEST(MarkTarget, SelectionOrTheEntryBeforeTheCursor) {
  EXPECT_EQ(markTarget(docWith({}), 0, std::nullopt), std::nullopt);
  // Bar 0 holds entries 0 to 3, bar 1 entries 4 to 7.
  const TabDocument doc = docWith(std::vector<TabEntry>(8, hit(4)));
  struct Case {
    std::size_t cursor;
    std::optional<EntryRange> selection;
    BarRange target;
  };
  // A selection leaves out its end: {4, 8} holds entries 4 to 7, all in bar 1. Without one, the
  // entry before the cursor decides, so cursor 4 still means bar 0; cursor 0 has no entry before
  // it and falls back to bar 0.
  const std::vector<Case> cases = {
      {0, EntryRange{2, 5}, {0, 1}}, {8, EntryRange{4, 8}, {1, 1}}, {0, std::nullopt, {0, 0}},
      {4, std::nullopt, {0, 0}},     {5, std::nullopt, {1, 1}},     {8, std::nullopt, {1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(markTarget(doc, c.cursor, c.selection), c.target) << c.cursor;
}

TEST(BarMarkWrites, ReachEveryEntryOfTheBar) {
  // Bar 0: four quarters, the third carrying an ending; bar 1 and 2: a
  // two-bar sign; bar 3: a whole.
  std::vector<TabEntry> entries(4, hit(4));
  entries[2].marks = endingMark(Ending::last);
  entries.push_back(barRepeat(2));
  entries.push_back(hit(1));
  TabDocument doc = docWith(entries);
  const TrackLayout layout = layoutBars(doc);
  EXPECT_EQ(entriesInBar(layout, 0), (std::vector<int>{0, 1, 2, 3}));
  // The two-bar sign is a single entry that belongs to its first bar, so bar 2 has no entry. A bar
  // past the end gives an empty list too.
  EXPECT_EQ(entriesInBar(layout, 2), std::vector<int>{});
  EXPECT_EQ(entriesInBar(layout, 3), std::vector<int>{5});
  EXPECT_EQ(entriesInBar(layout, 9), std::vector<int>{});

  const TabDocument before = doc;
  // With no entry in the bar there is nothing to hold a mark: the call returns false and writes
  // nothing.
  EXPECT_FALSE(setBarMark(doc, layout, 2, repeatStartMarks()));
  EXPECT_FALSE(setBarMark(doc, layout, 9, repeatStartMarks()));
  EXPECT_EQ(doc, before);

  // The same layout serves all the calls below, since repeat signs and endings don't move an entry
  // to another bar.
  ASSERT_TRUE(setBarMark(doc, layout, 0, endMark(3)));
  ASSERT_TRUE(setBarMark(doc, layout, 0, endMark(5)));
  // The second call replaces the count 3 by 5.
  EXPECT_EQ(doc.tracks[0].entries[0].marks, endMark(5));
  // The ending stands on the third entry, so clearing has to visit every entry of the bar, not
  // only the first.
  clearBarMark(doc, layout, 0, MarkName::ending);
  clearBarMark(doc, layout, 0, MarkName::repeatEnd);
  // Once its last mark is gone, an entry holds no marks at all rather than an empty BarMarks.
  // Equality of documents depends on this, since the two would compare as different.
  for (const TabEntry& e : doc.tracks[0].entries) EXPECT_FALSE(e.marks.has_value());
}

TEST(Repeats, FindAndCheck) {
  // A repeat over bars 1 to 3, played three times.
  const TabDocument doc = barsWith(6, {{1, repeatStartMarks()}, {3, endMark(3)}});
  const RepeatSpan span{1, 3, 3};
  // The last argument asks for an exact match: bar 2 alone lies inside the repeat and is found
  // without it, but only {1, 3} is found with it.
  EXPECT_EQ(findRepeat(doc, {2, 2}, false), span);
  EXPECT_EQ(findRepeat(doc, {2, 2}, true), std::nullopt);
  EXPECT_EQ(findRepeat(doc, {1, 3}, true), span);
  EXPECT_EQ(findRepeat(doc, {4, 4}, false), std::nullopt);

  // Sharing a single bar is already an overlap: {3, 4} meets the repeat in its last bar and {0, 1}
  // in its first.
  EXPECT_EQ(checkNewRepeat(doc, {3, 4}), refusal("Repeats can't overlap"));
  EXPECT_EQ(checkNewRepeat(doc, {0, 1}), refusal("Repeats can't overlap"));
  EXPECT_EQ(checkNewRepeat(doc, {4, 5}), (EditResult{true, std::nullopt, std::nullopt}));

  // Bars 2 and 3 are a two-bar sign; bar 3 has no entry of its own.
  std::vector<TabEntry> entries = wholeBars(2);
  entries.push_back(barRepeat(2));
  entries.push_back(hit(1));
  const TabDocument signs = docWith(entries);
  // Only the two outer bars have to hold a sign. Bar 3 is the last bar of one range and the first
  // of the other, and both are refused; {2, 4} passes because bar 2 owns the sign entry and bar 3
  // lies in the middle.
  EXPECT_EQ(checkNewRepeat(signs, {0, 3}), refusal("Bar 4 has no note of its own to hold the repeat sign"));
  EXPECT_EQ(checkNewRepeat(signs, {3, 4}), refusal("Bar 4 has no note of its own to hold the repeat sign"));
  EXPECT_TRUE(checkNewRepeat(signs, {2, 4}).ok);
}

TEST(Repeats, SetReplacesTheCountAndAddsAnImplicitStart) {
  // The end sign stands on the bar's second entry.
  std::vector<TabEntry> entries = wholeBars(4);
  entries[1].marks = repeatStartMarks();
  entries[2] = hit(2);
  // Bar 2 now consists of entries 2 and 3, with the old count of 3 on the later one.
  entries.insert(entries.begin() + 3, withMarks(hit(2), endMark(3)));
  TabDocument doc = docWith(entries);
  setRepeat(doc, {1, 2}, 2);
  EXPECT_EQ(repeatsIn(doc), (std::vector<RepeatSpan>{{1, 2, 2}}));
  // The new count goes to the bar's first entry and the old one is taken off the second, so the
  // bar doesn't end up with two different counts.
  EXPECT_EQ(doc.tracks[0].entries[2].marks, endMark(2));
  EXPECT_FALSE(doc.tracks[0].entries[3].marks.has_value());

  // An end sign without a start repeats from bar 0; a new count writes the start.
  doc = barsWith(3, {{1, endMark(2)}});
  setRepeat(doc, {0, 1}, 4);
  EXPECT_EQ(repeatsIn(doc), (std::vector<RepeatSpan>{{0, 1, 4}}));
  EXPECT_EQ(doc.tracks[0].entries[0].marks, repeatStartMarks());

  doc = barsWith(3, {});
  setRepeat(doc, {1, 2}, 2);
  EXPECT_EQ(repeatsIn(doc), (std::vector<RepeatSpan>{{1, 2, 2}}));
}

TEST(Repeats, RemoveTakesItsEndingsAlong) {
  // The endings of this repeat are the first ending inside it and the run of last endings right
  // after it, bars 4 and 5. Bar 6 has none and ends the run, so bar 7 keeps its ending.
  TabDocument doc = barsWith(8, {{1, repeatStartMarks()},
                                 {3, endMark(3, Ending::first)},
                                 {4, endingMark(Ending::last)},
                                 {5, endingMark(Ending::last)},
                                 {7, endingMark(Ending::last)}});
  removeRepeat(doc, {1, 3});
  EXPECT_TRUE(repeatsIn(doc).empty());
  for (std::size_t i = 0; i < 7; ++i) EXPECT_FALSE(doc.tracks[0].entries[i].marks.has_value()) << i;
  EXPECT_EQ(endingsOf(doc)[7], Ending::last);
}

TEST(ToggleEnding, FirstAndLastEndings) {
  struct Case {
    int count;
    BarRange range;
    EditResult result;
    std::optional<Ending> kind;
  };
  const char* misplaced = "An ending goes on the last bars of a repeat, or right after it";
  // The dash strings are split in two because a hex escape takes in all hex digits that follow:
  // the 2 written directly after \x93 would become part of it.
  const std::vector<Case> cases = {
      {3,
       {3, 3},
       done("Ending 1\xE2\x80\x93"
            "2"),
       Ending::first},
      {2, {3, 3}, done("Ending 1"), Ending::first},
      {5,
       {2, 3},
       done("Ending 1\xE2\x80\x93"
            "4"),
       Ending::first},
      {3, {4, 4}, done("Ending 3"), Ending::last},
      {3, {4, 5}, done("Ending 3"), Ending::last},
      {3, {0, 3}, refusal(misplaced), std::nullopt},
      {3, {5, 5}, refusal(misplaced), std::nullopt},
      {3, {2, 2}, refusal(misplaced), std::nullopt},
  };
  for (const Case& c : cases) {
    // A repeat over bars 0 to 3 with no start sign.
    TabDocument doc = barsWith(6, {{3, endMark(c.count)}});
    const TabDocument before = doc;
    // A range is a first ending when it reaches the repeat's last bar without covering the whole
    // repeat, and a last ending when it starts right after it. So {2, 2} stops too early, {0, 3}
    // leaves no bar before the ending, and {5, 5} leaves a gap.
    EXPECT_EQ(toggleEnding(doc, c.range), c.result) << c.range.first << "-" << c.range.last;
    if (!c.kind) {
      EXPECT_EQ(doc, before);
      continue;
    }
    const std::vector<std::optional<Ending>> endings = endingsOf(doc);
    for (int bar = 0; bar < 6; ++bar) {
      const bool inRange = bar >= c.range.first && bar <= c.range.last;
      EXPECT_EQ(endings[static_cast<std::size_t>(bar)], inRange ? c.kind : std::nullopt) << bar;
    }
  }
}

TEST(ToggleEnding, RemovesOnlyWhenEveryBarHasOne) {
  // Bar 2 has no ending yet, while bars 3 and 4 have one of different kinds.
  TabDocument doc = barsWith(6, {{3, endMark(2, Ending::first)}, {4, endingMark(Ending::last)}});
  // Some bars without an ending: all are marked again.
  EXPECT_EQ(toggleEnding(doc, {2, 3}), done("Ending 1"));
  EXPECT_EQ(endingsOf(doc)[2], Ending::first);
  // Removal needs an ending in every bar of the range, but not the same kind in each. It leaves
  // the repeat's end sign alone, as the last check shows.
  EXPECT_EQ(toggleEnding(doc, {2, 4}), done("Ending removed"));
  EXPECT_EQ(endingsOf(doc), std::vector<std::optional<Ending>>(6, std::nullopt));
  EXPECT_EQ(doc.tracks[0].entries[3].marks, endMark(2));
}

TEST(ToggleEnding, ReplacesAnEndingOnALaterEntryOfTheBar) {
  // Bar 2, right after the repeat, holds two halves; the second still
  // carries a first ending, which the layout reads for the whole bar.
  std::vector<TabEntry> entries = wholeBars(2);
  entries[1].marks = endMark(2);
  entries.push_back(hit(2));
  entries.push_back(withMarks(hit(2), endingMark(Ending::first)));
  entries.push_back(hit(1));
  TabDocument doc = docWith(entries);
  EXPECT_EQ(toggleEnding(doc, {2, 3}), done("Ending 2"));
  // The last ending is written on the bar's first entry and the old first ending is removed from
  // its second, or the layout could still read the wrong kind for bar 2.
  EXPECT_EQ(endingsOf(doc),
            (std::vector<std::optional<Ending>>{std::nullopt, std::nullopt, Ending::last, Ending::last}));
  EXPECT_FALSE(doc.tracks[0].entries[3].marks.has_value());
}

TEST(ToggleEnding, EveryBarNeedsAnEntryOfItsOwn) {
  // A repeat over bars 0 and 1, then a two-bar sign in bars 2 and 3.
  std::vector<TabEntry> entries = wholeBars(2);
  entries[1].marks = endMark(2);
  entries.push_back(barRepeat(2));
  entries.push_back(hit(1));
  TabDocument doc = docWith(entries);
  const TabDocument before = doc;
  // Bar 3 is covered by the sign of bar 2 and has no entry. The check comes before any write, so
  // bar 2 doesn't get an ending either.
  EXPECT_EQ(toggleEnding(doc, {2, 3}), refusal("Every bar of an ending needs a note of its own"));
  EXPECT_EQ(doc, before);
}

TEST(BarFill, CountsPiecesAndWholeTupletEntries) {
  // Bar 0: dotted half, dotted 32nd, then a quarter that carries a dotted
  // 32nd into bar 1; bar 1 then holds a quarter and three 8th triplets.
  std::vector<TabEntry> entries = {hit(2, true), hit(32, true), hit(4), hit(4)};
  for (int i = 0; i < 3; ++i) entries.push_back(triplet(8));
  std::vector<TabEntry> withSign = entries;
  const TabDocument doc = docWith(entries);
  const TrackLayout layout = layoutBars(doc);
  // 10080 + 630 leaves 2730 ticks of the 13440 in a 4/4 bar, so the quarter is cut into 2730 here
  // and 630 in bar 1, and bar 0 is exactly full.
  EXPECT_EQ(barFill(doc, layout, 0), 13440);
  // The carried 630, one quarter of 3360, and three triplet 8ths of 1120 each, which add up to
  // another 3360.
  EXPECT_EQ(barFill(doc, layout, 1), 630 + 3360 + 3360);

  withSign.push_back(barRepeat(1));
  const TabDocument signDoc = docWith(withSign);
  // A sign has no ticks of its own, so a bar holding one counts as 0; callers that want to know
  // whether a bar is complete must treat it separately.
  EXPECT_EQ(barFill(signDoc, layoutBars(signDoc), 2), 0);
}

TEST(InsertBarRepeat, CompleteBarsOnly) {
  const std::vector<TabEntry> quarters(4, hit(4));
  // The section on the second entry starts a new bar, so bar 0 keeps only a half, 6720 of 13440
  // ticks.
  std::vector<TabEntry> shortBar = {hit(2), withMarks(hit(1), sectionMarks("B"))};
  // Three quarters and three triplet quarters make 10080 + 3 × 2240 = 16800 ticks, more than the
  // bar's 13440. Too much counts as incomplete as well.
  std::vector<TabEntry> runOver = {hit(4), hit(4), hit(4), triplet(4), triplet(4), triplet(4)};
  std::vector<TabEntry> twoBarSign = wholeBars(2);
  twoBarSign.push_back(barRepeat(2));
  twoBarSign.push_back(hit(1));
  struct Case {
    std::vector<TabEntry> entries;
    BarRange range;
    const char* refusal;
  };
  // In the last two cases the range ends in the first bar of a two-bar sign, so it would repeat
  // only half of it.
  const std::vector<Case> cases = {
      {wholeBars(4), {0, 2}, "Select one or two bars to repeat"},
      {shortBar, {0, 0}, "Bar 1 isn't complete"},
      {runOver, {0, 0}, "Bar 1 isn't complete"},
      {quarters, {0, 1}, "Bar 2 isn't complete"},  // there is no bar 2
      {twoBarSign, {2, 2}, "Bar 3 isn't complete"},
      {twoBarSign, {1, 2}, "Bar 3 isn't complete"},
  };
  for (const Case& c : cases) {
    TabDocument doc = docWith(c.entries);
    const TabDocument before = doc;
    EXPECT_EQ(insertBarRepeat(doc, c.range), refusal(c.refusal)) << c.refusal;
    EXPECT_EQ(doc, before);
  }
}

TEST(InsertBarRepeat, InsertsTheSignAfterTheBars) {
  // After the last bar: appended.
  TabDocument doc = docWith(wholeBars(2));
  // The 2 in the result is the index of the inserted sign, here the old end of the list.
  EXPECT_EQ(insertBarRepeat(doc, {1, 1}), (EditResult{true, "Bar repeated", 2}));
  ASSERT_EQ(doc.tracks[0].entries.size(), 3u);
  EXPECT_EQ(doc.tracks[0].entries[2], barRepeat(1));

  // In the middle: the next bar keeps its first entry and its marks.
  doc = barsWith(4, {{2, repeatStartMarks()}});
  EXPECT_EQ(insertBarRepeat(doc, {0, 1}), (EditResult{true, "Two bars repeated", 2}));
  EXPECT_EQ(doc.tracks[0].entries[2], barRepeat(2));
  const TrackLayout layout = layoutBars(doc);
  ASSERT_EQ(layout.bars.size(), 6u);
  // The sign takes bars 2 and 3, so the old third entry moves to index 3 and bar 4 and still
  // carries its start sign.
  EXPECT_EQ(layout.bars[4].firstEntry, 3);
  EXPECT_TRUE(layout.bars[4].repeatStart);

  // A bar holding a one-bar sign counts as complete.
  std::vector<TabEntry> entries = wholeBars(1);
  entries.push_back(barRepeat(1));
  doc = docWith(entries);
  EXPECT_EQ(insertBarRepeat(doc, {1, 1}), (EditResult{true, "Bar repeated", 2}));
}

TEST(SectionMarks, SetAndRemove) {
  BarMarks sectionOnly;
  sectionOnly.section = section("Verse");
  TabDocument doc = docWith({hit(1), withMarks(hit(1), sectionOnly), hit(1)});
  setSectionMark(doc, 1, std::nullopt);
  EXPECT_FALSE(doc.tracks[0].entries[1].marks.has_value());
  const TabDocument before = doc;
  // Removing a section where there is none, or naming an entry past the end, does nothing; the
  // second call must not write out of range.
  setSectionMark(doc, 2, std::nullopt);
  setSectionMark(doc, 7, section("Past the end"));
  EXPECT_EQ(doc, before);

  // A section beside a change: both stay, and the change's values win.
  BarMarks changeOnly;
  changeOnly.change = BarChange{std::nullopt, std::nullopt, 100};
  doc.tracks[0].entries.set(1, withMarks(hit(1), changeOnly));
  SectionMark chorus = section("Chorus");
  chorus.tempo = 90;
  chorus.timeSignature = TimeSignature{3, 4};
  setSectionMark(doc, 1, section("Old"));
  setSectionMark(doc, 1, chorus);
  const BarMarks& marks = *doc.tracks[0].entries[1].marks;
  EXPECT_EQ(marks.section, chorus);
  EXPECT_EQ(marks.change, changeOnly.change);
  // The tempo is set by both marks, and the change's 100 wins over the section's 90. The change
  // leaves the time signature unset, so the section's 3/4 applies.
  const LayoutBar bar = layoutBars(doc).bars[1];
  EXPECT_EQ(bar.tempo, 100);
  EXPECT_EQ(bar.timeSignature, (TimeSignature{3, 4}));
}

TEST(BarHead, FirstEntryOfTheEntrysBar) {
  const TabDocument doc = docWith(std::vector<TabEntry>(6, hit(4)));
  // Six quarters make a full bar and a half-filled one, so entry 5 belongs to the bar that starts
  // at entry 4. Index 6 is no entry and gives nullopt.
  EXPECT_EQ(barHead(doc, 2), 0u);
  EXPECT_EQ(barHead(doc, 5), 4u);
  EXPECT_EQ(barHead(doc, 6), std::nullopt);
}

TEST(MergeMarks, FirstWinsExceptTheLargerEndCount) {
  BarMarks a;
  a.ending = Ending::first;
  a.repeatEnd = 2;
  BarMarks b;
  b.repeatEnd = 3;
  b.section = section("S");
  b.repeatStart = true;
  BarMarks ab;
  ab.ending = Ending::first;
  // The order of the arguments doesn't matter for the count: 3 wins although it comes from the
  // second.
  ab.repeatEnd = 3;
  ab.section = section("S");
  ab.repeatStart = true;
  EXPECT_EQ(mergeMarks(a, b), ab);

  BarMarks tempo90;
  tempo90.change = BarChange{std::nullopt, std::nullopt, 90};
  tempo90.section = section("A");
  BarMarks key2tempo80;
  key2tempo80.change = BarChange{std::nullopt, 2, 80};
  key2tempo80.section = section("B");
  BarMarks merged;
  // Changes are merged value by value: the tempo 90 comes from the first, and the key 2 fills the
  // place the first left unset. A section is taken whole from the first.
  merged.change = BarChange{std::nullopt, 2, 90};
  merged.section = section("A");
  EXPECT_EQ(mergeMarks(tempo90, key2tempo80), merged);

  // Two absent marks stay absent instead of becoming an empty BarMarks, and a single present one
  // is returned as it is.
  EXPECT_EQ(mergeMarks(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(mergeMarks(std::nullopt, b), b);
  EXPECT_EQ(mergeMarks(a, std::nullopt), a);
}

}  // namespace
}  // namespace brindlet
