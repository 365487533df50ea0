/*
 * Runs the tempo, key, time signature and pickup commands and checks where their values end up. In
 * the first bar a value goes into the document itself; in a later bar it goes onto the bar's first
 * entry, in its section if it has one and otherwise in a change mark. At the end of the document,
 * after a full bar, it waits in pendingChange until the next note is entered. The tests look both
 * at the stored marks and at the laid-out bars, since a mark holds good until a later one replaces
 * it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "document/layout.h"
#include "editor/engine/engine.h"
#include "tests/builders.h"
#include "tests/editor/palette/command_checks.h"
#include "tests/engine_builders.h"

namespace brindlet {
namespace {

using test::argsOf;
using test::engineAt;
using test::hit;
using test::Notices;
using test::withMarks;

// The value is passed as text, as the command takes it, and the notices come straight back.
Notices tempo(EditorEngine& e, const char* bpm) { return e.runCommand("tempo", argsOf({{"bpm", bpm}})); }

// Sets the tempo alone; the other members stay unset, which means that the bar does not change
// them.
BarChange tempoChange(int bpm) {
  BarChange c;
  c.tempo = bpm;
  return c;
}

BarMarks changeMarks(BarChange c) {
  BarMarks m;
  m.change = c;
  return m;
}

// Gives the tempo in force in each laid-out bar, including bars that carry no mark, so a test can
// see how far a change reaches.
std::vector<int> barTempos(const TabDocument& doc) {
  std::vector<int> out;
  for (const LayoutBar& b : layoutBars(doc).bars) out.push_back(b.tempo);
  return out;
}

TEST(BarChange, ALaterBarGetsAMarkUntilItMatchesTheBarBefore) {
  // Entries are whole bars here, so cursor 2 stands on the first entry of bar 3.
  EditorEngine e = engineAt(test::docWith(test::wholeBars(4)), 2);
  EXPECT_EQ(tempo(e, "90"), Notices{"Tempo 90 from bar 3"});
  EXPECT_EQ(e.entries()[2].marks, changeMarks(tempoChange(90)));
  EXPECT_EQ(barTempos(e.doc), (std::vector<int>{120, 120, 90, 90}));
  EXPECT_EQ(e.undoStack.size(), 1u);
  EXPECT_TRUE(e.dirty);

  // The tempo of bar 2 again: the change is no change, and goes.
  EXPECT_EQ(tempo(e, "120"), Notices{"Tempo 120 from bar 3"});
  // The marks are gone entirely, not left as an empty BarMarks, so the entry equals one that was
  // never marked.
  EXPECT_EQ(e.entries()[2].marks, std::nullopt);
  EXPECT_EQ(barTempos(e.doc), (std::vector<int>{120, 120, 120, 120}));
  EXPECT_EQ(e.cursor, 2);
}

TEST(BarChange, InsideABarTheMarkGoesOnItsFirstEntry) {
  // Eight quarter notes fill two bars of 4/4. Cursor 6 is inside bar 2, whose first entry is 4, so
  // the mark goes there.
  EditorEngine e = engineAt(test::docWith(std::vector<TabEntry>(8, hit(4))), 6);
  EXPECT_EQ(e.runCommand("keySignature", argsOf({{"keySig", "g"}})), Notices{"Key of G from bar 2"});
  BarChange key;
  // G is stored as 1, and the lower-case "g" of the argument is accepted and answered as "G".
  key.keySignature = 1;
  EXPECT_EQ(e.entries()[4].marks, changeMarks(key));
  EXPECT_EQ(e.entries()[6].marks, std::nullopt);
}

// A value left on the first entry would override the one just written to the document, so the
// command clears it from both the change and the section. Only the value being set is cleared:
// other changes, the section itself and a repeat sign stay.
TEST(BarChange, TheFirstBarRewritesTheDocumentAndClearsItsFirstEntry) {
  struct Case {
    const char* what;
    std::optional<BarMarks> before;
    std::optional<BarMarks> after;
  };
  BarChange tempoAndKey = tempoChange(100);
  tempoAndKey.keySignature = 2;
  BarChange keyOnly;
  keyOnly.keySignature = 2;
  SectionMark intro = test::section("Intro");
  intro.tempo = 80;
  BarMarks both;
  both.change = tempoAndKey;
  both.section = intro;
  // Only the tempo is taken out: the change keeps its key of 2 and the section keeps its name.
  BarMarks bothAfter;
  bothAfter.change = keyOnly;
  bothAfter.section = test::section("Intro");
  BarMarks repeatAndTempo = changeMarks(tempoChange(100));
  repeatAndTempo.repeatStart = true;
  BarMarks repeatOnly;
  repeatOnly.repeatStart = true;
  const Case cases[] = {
      {"no marks", std::nullopt, std::nullopt},
      {"a tempo change", changeMarks(tempoChange(100)), std::nullopt},
      {"a change and a section", both, bothAfter},
      {"a repeat sign stays", repeatAndTempo, repeatOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TabEntry first = hit(1);
    first.marks = c.before;
    EditorEngine e = engineAt(test::docWith({first, hit(1)}), 0);
    EXPECT_EQ(tempo(e, "90"), Notices{"Tempo 90"});
    EXPECT_EQ(e.doc.tempo, 90);
    EXPECT_EQ(e.entries()[0].marks, c.after);
    EXPECT_EQ(barTempos(e.doc), (std::vector<int>{90, 90}));
  }

  // A pickup bar is the first bar too.
  TabDocument pickup = test::docWith({hit(4), hit(1)});
  // 3360 ticks are one quarter note, so the first entry fills the pickup bar and entry 1 begins
  // bar 2.
  pickup.pickupTicks = 3360;
  EditorEngine e = engineAt(pickup, 1);
  EXPECT_EQ(tempo(e, "90"), Notices{"Tempo 90 from bar 2"});
  e.cursor = 0;
  EXPECT_EQ(tempo(e, "100"), Notices{"Tempo 100"});
  // Bar 2 keeps 90 through its own mark, although the document's tempo is now 100.
  EXPECT_EQ(barTempos(e.doc), (std::vector<int>{100, 90}));
}

// When the bar begins with a section, the value is stored in the section. The older change of 100
// held nothing but a tempo, so it disappears completely.
TEST(BarChange, ASectionOnTheHeadTakesTheValueAndBeatsAnOlderChange) {
  BarMarks marks;
  marks.section = test::section("Chorus");
  marks.change = tempoChange(100);
  EditorEngine e = engineAt(test::docWith({hit(1), withMarks(hit(2), marks), hit(2)}), 2);
  EXPECT_EQ(tempo(e, "90"), Notices{"Tempo 90 from bar 2"});
  SectionMark chorus = test::section("Chorus");
  chorus.tempo = 90;
  BarMarks expected;
  expected.section = chorus;
  EXPECT_EQ(e.entries()[1].marks, expected);
  EXPECT_EQ(barTempos(e.doc), (std::vector<int>{120, 90}));

  EXPECT_EQ(tempo(e, "120"), Notices{"Tempo 120 from bar 2"});
  // 120 is the tempo of bar 1, so the section gives up its tempo but stays on the entry.
  expected.section = test::section("Chorus");
  EXPECT_EQ(e.entries()[1].marks, expected);
}

TEST(BarChange, TimeSignaturesCompareAsWholeValues) {
  BarChange threeFour;
  threeFour.timeSignature = TimeSignature{3, 4};
  // In 3/4 a dotted half note fills a bar, so entries 1 and 2 are bars 2 and 3.
  EditorEngine e =
      engineAt(test::docWith({hit(1), withMarks(hit(2, true), changeMarks(threeFour)), hit(2, true)}), 2);
  EXPECT_EQ(e.runCommand("timeSignature", argsOf({{"time", "3/4"}})),
            Notices{"Time signature 3/4 from bar 3"});
  EXPECT_EQ(e.entries()[2].marks, std::nullopt);
  EXPECT_EQ(e.runCommand("timeSignature", argsOf({{"time", "4/4"}})),
            Notices{"Time signature 4/4 from bar 3"});
  // The document itself is in 4/4, yet the mark is needed: the comparison is with the bar before,
  // which is in 3/4.
  BarChange fourFour;
  fourFour.timeSignature = TimeSignature{4, 4};
  EXPECT_EQ(e.entries()[2].marks, changeMarks(fourFour));
}

// The cursor stands after the last entry in every row. An unfinished bar already has an entry to
// carry the mark, but after a full bar there is none yet, so the change has to wait.
TEST(BarChange, AtTheEndAnUnfinishedBarChangesAtOnceAndAFullOneWaits) {
  struct Case {
    const char* what;
    std::vector<TabEntry> entries;
    std::optional<int> markedEntry;  // none: the change waits
    const char* notice;
  };
  // A dotted half note is 3 beats and each triplet quarter two thirds of one, so the bar holds 4
  // 1/3 beats and runs over.
  TabEntry triplets = test::triplet(4);
  const Case cases[] = {
      {"an empty document", {}, std::nullopt, "Tempo 90"},
      {"after an unfinished bar", {hit(1), hit(4)}, 1, "Tempo 90 from bar 2"},
      {"after an unfinished first bar", {hit(2)}, 0, "Tempo 90"},
      {"after a full bar", {hit(1), hit(1)}, std::nullopt, "Tempo 90 starts with the next note"},
      {"after a bar that runs over",
       {hit(2, true), triplets, triplets},
       std::nullopt,
       "Tempo 90 starts with the next note"},
      {"after a bar-repeat sign",
       {hit(1), test::barRepeat(1)},
       std::nullopt,
       "Tempo 90 starts with the next note"},
      {"after a two-bar repeat sign",
       {hit(1), hit(1), test::barRepeat(2)},
       std::nullopt,
       "Tempo 90 starts with the next note"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorEngine e = engineAt(test::docWith(c.entries), static_cast<int>(c.entries.size()));
    // An empty document has no marked entry either, but nothing waits there, because its tempo is
    // written at once.
    const bool waits = !c.markedEntry && !c.entries.empty();
    EXPECT_EQ(tempo(e, "90"), Notices{c.notice});
    // A waiting change is not an edit yet: it makes no undo step and leaves the document neither
    // changed nor dirty.
    EXPECT_EQ(e.undoStack.size(), waits ? 0u : 1u);
    EXPECT_EQ(e.dirty, !waits);
    if (waits) {
      EXPECT_EQ(e.pendingChange, tempoChange(90));
      EXPECT_EQ(e.doc, test::docWith(c.entries));
    } else {
      EXPECT_EQ(e.pendingChange, std::nullopt);
      if (c.markedEntry) {
        // Entry 0 means the first bar, where the value is in the document and not in a mark.
        if (*c.markedEntry > 0) {
          EXPECT_EQ(e.entries()[static_cast<std::size_t>(*c.markedEntry)].marks,
                    changeMarks(tempoChange(90)));
        } else {
          EXPECT_EQ(e.doc.tempo, 90);
        }
      } else {
        EXPECT_EQ(e.doc.tempo, 90);
      }
    }
  }
}

TEST(BarChange, AWaitingChangeMergesAndReachesTheNextNote) {
  EditorEngine e = engineAt(test::docWith(test::wholeBars(2)), 2);
  EXPECT_EQ(tempo(e, "100"), Notices{"Tempo 100 starts with the next note"});
  EXPECT_EQ(e.runCommand("timeSignature", argsOf({{"time", "3/4"}})),
            Notices{"Time signature 3/4 starts with the next note"});
  EXPECT_EQ(tempo(e, "90"), Notices{"Tempo 90 starts with the next note"});
  // The second tempo replaced the first, and the time signature given between them was kept.
  BarChange pending = tempoChange(90);
  pending.timeSignature = TimeSignature{3, 4};
  EXPECT_EQ(e.pendingChange, pending);

  // A waiting section takes the values too.
  e.pendingSection = test::section("Outro");
  EXPECT_EQ(e.runCommand("keySignature", argsOf({{"keySig", "D"}})),
            Notices{"Key of D starts with the next note"});
  EXPECT_EQ(e.pendingSection->keySignature, 2);
  // The section was set after the tempo was given, and values already waiting are not copied into
  // it; only the key that came later is.
  EXPECT_EQ(e.pendingSection->tempo, std::nullopt);
  EXPECT_EQ(e.pendingChange->keySignature, 2);
  EXPECT_FALSE(e.dirty);

  // Entering a note begins bar 3 and hands the waiting values to entry 2.
  test::press(e, "Digit3");
  ASSERT_TRUE(e.entries()[2].marks);
  EXPECT_EQ(e.entries()[2].marks->change->tempo, 90);
  const LayoutBar bar = layoutBars(e.doc).bars.back();
  // Bars are counted from 0, so this is bar 3.
  EXPECT_EQ(bar.index, 2);
  EXPECT_EQ(bar.tempo, 90);
  EXPECT_EQ(bar.keySignature, 2);
  EXPECT_EQ(bar.timeSignature, (TimeSignature{3, 4}));
  EXPECT_EQ(e.pendingChange, std::nullopt);
}

// A beat is one note of the lower number: 3360 ticks in 4/4, 1680 in 6/8 and 6720 in 2/2, where
// 1.5 beats make 10080. The notice writes the number afresh, so ".5" becomes 0.5 and "1." becomes
// 1.
TEST(Pickup, BeatsAreNoteValuesOfTheTimeSignature) {
  struct Case {
    TimeSignature ts;
    const char* beats;
    Ticks ticks;
    const char* notice;
  };
  const Case cases[] = {
      {{4, 4}, "1", 3360, "Pickup bar of 1 beat"},
      {{4, 4}, "1.5", 5040, "Pickup bar of 1.5 beats"},
      {{4, 4}, " 2 ", 6720, "Pickup bar of 2 beats"},
      {{4, 4}, "0.25", 840, "Pickup bar of 0.25 beats"},
      {{4, 4}, ".5", 1680, "Pickup bar of 0.5 beats"},
      {{4, 4}, "1.", 3360, "Pickup bar of 1 beat"},
      {{4, 4}, "3.75", 12600, "Pickup bar of 3.75 beats"},
      {{4, 4}, "0.3125", 1050, "Pickup bar of 0.3125 beats"},
      {{6, 8}, "1", 1680, "Pickup bar of 1 beat"},
      {{6, 8}, "5", 8400, "Pickup bar of 5 beats"},
      {{6, 8}, "2.5", 4200, "Pickup bar of 2.5 beats"},
      {{2, 2}, "1.5", 10080, "Pickup bar of 1.5 beats"},
  };
  for (const Case& c : cases) {
    EditorEngine e(test::startingWith(test::docWith({hit(1)}, c.ts)));
    EXPECT_EQ(e.runCommand("pickup", argsOf({{"beats", c.beats}})), Notices{c.notice}) << c.beats;
    EXPECT_EQ(e.doc.pickupTicks, c.ticks) << c.beats;
    EXPECT_EQ(e.undoStack.size(), 1u);
    EXPECT_TRUE(e.dirty);
  }
}

// The limit is the upper number itself, so 6 beats are already too many in 6/8. Hexadecimal and
// "Infinity" get the range notice. In 6/8, 0.333 beats would be 559.44 ticks, which is no whole
// number, and gets a notice of its own.
TEST(Pickup, RangeAndRefusalsFollowTheTimeSignature) {
  struct Case {
    TimeSignature ts;
    const char* beats;
    const char* notice;
  };
  const Case cases[] = {
      {{6, 8}, "6", "A pickup is from 0 (none) to less than 6 beats, like 1 or 1.5"},
      {{3, 4}, "3", "A pickup is from 0 (none) to less than 3 beats, like 1 or 1.5"},
      {{4, 4}, "0x1", "A pickup is from 0 (none) to less than 4 beats, like 1 or 1.5"},
      {{4, 4}, "Infinity", "A pickup is from 0 (none) to less than 4 beats, like 1 or 1.5"},
      {{6, 8}, "0.333", "0.333 beats can't be written with plain notes"},
      {{4, 4}, "0.00001", "0.00001 beats can't be written with plain notes"},
  };
  for (const Case& c : cases) {
    EditorEngine e(test::startingWith(test::docWith({hit(1)}, c.ts)));
    // The state is taken before the command so that a refusal can be shown to change nothing.
    const test::EngineState before = test::stateOf(e);
    EXPECT_EQ(e.runCommand("pickup", argsOf({{"beats", c.beats}})), Notices{c.notice}) << c.beats;
    EXPECT_EQ(test::stateOf(e), before);
  }
}

// Words are matched without regard to case or surrounding spaces, and a number equal to zero, even
// "-0", means the same as "none".
TEST(Pickup, NoneNoAndOffRemoveIt) {
  for (const char* word : {"none", " No ", "OFF", "0", "0.0", "-0"}) {
    TabDocument doc = test::docWith({hit(4), hit(1)});
    doc.pickupTicks = 3360;
    EditorEngine e(test::startingWith(doc));
    EXPECT_EQ(e.runCommand("pickup", argsOf({{"beats", word}})), Notices{"Pickup bar removed"}) << word;
    EXPECT_EQ(e.doc.pickupTicks, 0);
    // Checks the layout as well: the first bar must be an ordinary bar again.
    EXPECT_FALSE(layoutBars(e.doc).bars[0].isPickup);
  }
}

}  // namespace
}  // namespace brindlet
