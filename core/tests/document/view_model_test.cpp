/*
 * Checks that buildViewModel gathers in one pass over a document what the separate writers give,
 * along with the finger marks and the room they need. The text, beats and line breaks are compared
 * with the writers' own answers, while finger marks are compared with lists written out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/layout.h"
#include "document/score_text.h"
#include "document/view_model.h"
#include "tests/builders.h"

namespace brindlet {
namespace {

using test::entry;
using test::fingered;
using test::hit;
using test::note;
using test::rest;
using test::withMarks;

TEST(ViewModel, TextFormsAreThoseOfTheSeparateWriters) {
  BarMarks verse;
  verse.section = test::section("Verse");
  BarMarks song;
  song.section = test::section("Song", false);
  TabDocument pickup = test::docWith({hit(4), hit(2, true), hit(2), hit(1)});
  pickup.pickupTicks = 3360;
  pickup.tracks[0].capo = 3;
  const std::vector<TabDocument> docs = {
      newDocument(),
      pickup,
      test::docWith(
          {hit(1), withMarks(hit(1), verse), test::barRepeat(2), withMarks(rest(4), song), test::triplet(8)}),
      test::docWith({hit(2, true), hit(2)}, {3, 4}),
  };
  for (const TabDocument& doc : docs) {
    const ScoreViewModel model = buildViewModel(doc);
    EXPECT_EQ(model.tex, writeAlphaTex(doc));
    EXPECT_EQ(model.beats, texBody(doc).beats);
    EXPECT_EQ(model.lineBreaks, lineBreakBars(doc));
  }
  // Bars count from zero here. Verse starts bar 1 and breaks the line; Song, built with false,
  // adds no break.
  EXPECT_EQ(buildViewModel(docs[2]).lineBreaks, std::vector<int>{1});
}

TEST(ViewModel, FingerMarksInEntryAndNoteOrderWithTheirRowCounts) {
  const TabDocument doc = test::docWith({
      entry(4, {fingered(note(0, 3), 1, std::nullopt), fingered(note(1, 5), 3, "i"),
                fingered(note(2, 5), 4, std::nullopt)}),
      rest(4),
      entry(4, {note(0, 1), fingered(note(3, 2), std::nullopt, "m")}),
      test::barRepeat(1),
      entry(2, {fingered(note(1, 0), std::nullopt, "p"), fingered(note(2, 0), std::nullopt, "a")}),
  });
  const ScoreViewModel model = buildViewModel(doc);
  const BeatRef first{0, 0};
  const BeatRef third{0, 2};
  const BeatRef fifth{2, 0};
  const std::vector<FingerMark> expected = {
      {first, 0, 1, std::nullopt},   {first, 1, 3, "i"},
      {first, 2, 4, std::nullopt},   {third, 3, std::nullopt, "m"},
      {fifth, 1, std::nullopt, "p"}, {fifth, 2, std::nullopt, "a"},
  };
  EXPECT_EQ(model.fingers, expected);
  // The two counts are separate maxima over the beats: three numbered fingers on the first beat,
  // and two lettered ones on the fifth entry.
  EXPECT_EQ(model.fingerStack, (FingerStack{3, 2}));
  // A bar repeat still takes a place in beats, one per entry, but names its bar without a beat.
  EXPECT_EQ(model.beats[3], (BeatRef{1, std::nullopt}));

  const ScoreViewModel plain = buildViewModel(test::docWith({hit(4), rest(4)}));
  EXPECT_TRUE(plain.fingers.empty());
  EXPECT_EQ(plain.fingerStack, (FingerStack{0, 0}));
}

}  // namespace
}  // namespace brindlet
