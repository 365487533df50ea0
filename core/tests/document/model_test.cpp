/*
 * Checks the defaults of a new document, the tuning presets with their pitch names, and the
 * removal of empty bar marks. The presets tie the first two together, since newDocument stores a
 * preset's tuning in its single track and names the track to match.
 */
#include "document/model.h"

#include <gtest/gtest.h>

#include "document/presets.h"

namespace brindlet {
namespace {

TEST(NewDocument, BassByDefault) {
  const TabDocument doc = newDocument();
  EXPECT_EQ(doc.version, 1);
  EXPECT_EQ(doc.timeSignature, (TimeSignature{4, 4}));
  EXPECT_EQ(doc.keySignature, 0);
  EXPECT_EQ(doc.tempo, 120);
  EXPECT_EQ(doc.pickupTicks, 0);
  ASSERT_EQ(doc.tracks.size(), 1u);
  EXPECT_EQ(doc.tracks[0].name, "Bass");
  EXPECT_EQ(doc.tracks[0].tuning, *presetTuning("bass-eadg"));
  EXPECT_EQ(doc.tracks[0].capo, 0);
  EXPECT_TRUE(doc.tracks[0].entries.empty());
}

TEST(NewDocument, GuitarTuningNamesTheTrackGuitar) {
  const TabDocument doc = newDocument(*presetTuning("guitar-dadgad"));
  EXPECT_EQ(doc.tracks[0].name, "Guitar");
  EXPECT_EQ(doc.tracks[0].tuning.id, "guitar-dadgad");
}

TEST(Presets, TableAndPitchNames) {
  const auto& presets = tuningPresets();
  ASSERT_EQ(presets.size(), 12u);
  EXPECT_EQ(presets.front().id, "bass-eadg");
  EXPECT_EQ(presets.back().id, "guitar-7-b");
  // Pitches count semitones with C4 at 60, so 28 is E1, and the strings run from the lowest up.
  const std::vector<int> eadg = {28, 33, 38, 43};
  for (std::size_t i = 0; i < eadg.size(); ++i) EXPECT_EQ(presets[0].strings[i].pitch, eadg[i]);
  EXPECT_EQ(presetTuning("bass-half-down")->strings[0].pitch, 27);
  EXPECT_EQ(presetTuning("guitar-7-b")->strings[0].slot, "B (low)");
  EXPECT_EQ(presetTuning("guitar-7-b")->strings[0].pitch, 35);
  EXPECT_FALSE(presetTuning("nope").has_value());
  EXPECT_EQ(pitchName(26), "D1");
  EXPECT_EQ(pitchName(63), "Eb4");
  EXPECT_EQ(pitchName(60), "C4");
  // Octaves round down below zero: -1 is the B under pitch 0, which is C-1, so it belongs to
  // octave -2.
  EXPECT_EQ(pitchName(-1), "B-2");
  EXPECT_EQ(pitchClassName(63), "Eb");
}

TEST(Marks, TidyDeletesEmptyMarks) {
  TabEntry e;
  // Marks that are present but hold nothing differ from no marks at all; tidyMarks turns the first
  // into the second, and a single set field is enough to keep them.
  e.marks = BarMarks{};
  tidyMarks(e);
  EXPECT_FALSE(e.marks.has_value());
  e.marks = BarMarks{};
  e.marks->repeatStart = true;
  tidyMarks(e);
  EXPECT_TRUE(e.marks.has_value());
}

}  // namespace
}  // namespace brindlet
