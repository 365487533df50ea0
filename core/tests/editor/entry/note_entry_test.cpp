/*
 * Checks how fret keys become notes and how the neighbouring keys stack, repeat, tie, dot, undo
 * and redo. A fret key picks the string by its modifiers through the map of the tuning's family,
 * then writes at the cursor in overwrite or insert mode. Stack, repeat, tie and dot work on the
 * entry before the cursor. An edit goes onto the undo stack and marks the document dirty; a
 * refused key gives a notice and does neither. Several tests set cursor, modes and pending marks
 * directly on the engine before pressing keys.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "document/presets.h"
#include "editor/engine/engine.h"
#include "editor/entry/note_entry.h"
#include "tests/builders.h"
#include "tests/engine_builders.h"

namespace brindlet {
namespace {

using test::docOn;
using test::docWith;
using test::entry;
using test::hit;
using test::note;
using test::Notices;
using test::press;
using test::rest;
using test::section;
using test::sectionMarks;
using test::withMarks;

// A tuning of a family that has no preset of its own, named after it.
TuningRecord familyTuning(const std::string& family) {
  for (const StringFamily& f : stringFamilies()) {
    if (f.name != family) continue;
    return TuningRecord{"custom", f.name, f.instrument, f.name, f.strings};
  }
  // ADD_FAILURE marks the test as failed without stopping it, so an empty record still has to be
  // returned.
  ADD_FAILURE() << family;
  return {};
}

TEST(FretKey, EveryModifierCombinationInEachFamily) {
  // The string each combination plays, in the order none, Shift, Ctrl, Alt,
  // Shift+Ctrl, Shift+Alt, Ctrl+Alt, Shift+Ctrl+Alt; -1 plays none.
  struct Case {
    TuningRecord tuning;
    std::array<int, 8> strings;
  };
  // Strings count from the lowest. Where a tuning adds a low string, the plain key does not move
  // to it: on bass-beadg it still plays E, now string 1, and the low B is reached with Shift+Ctrl.
  // The 8-string family shifts by two for the same reason.
  const std::vector<Case> cases = {
      {*presetTuning("bass-eadg"), {0, 1, 2, 3, -1, -1, -1, -1}},
      {*presetTuning("bass-drop-d"), {0, 1, 2, 3, -1, -1, -1, -1}},
      {*presetTuning("bass-beadg"), {1, 2, 3, 4, 0, -1, -1, -1}},
      {*presetTuning("bass-eadgc"), {0, 1, 2, 3, -1, 4, -1, -1}},
      {*presetTuning("bass-beadgc"), {1, 2, 3, 4, 0, 5, -1, -1}},
      {*presetTuning("guitar-standard"), {0, 1, 2, 3, 4, 5, -1, -1}},
      {*presetTuning("guitar-7-b"), {1, 2, 3, 4, 5, 6, 0, -1}},
      {familyTuning("8-string"), {2, 3, 4, 5, 6, 7, 1, 0}},
  };
  // This order must match modifierCombinations and the strings array, since one index k reads all
  // three.
  const std::array<const char*, 8> prefixes = {
      "", "Shift+", "Ctrl+", "Alt+", "Shift+Ctrl+", "Shift+Alt+", "Ctrl+Alt+", "Shift+Ctrl+Alt+"};
  for (const Case& c : cases) {
    for (std::size_t k = 0; k < prefixes.size(); ++k) {
      // A fresh document for each combination keeps the expected count at one entry, or none.
      TabDocument doc = newDocument(c.tuning);
      EditorEngine e(test::startingWith(doc));
      const Notices notices = press(e, std::string(prefixes[k]) + "Digit7");
      const std::string what = c.tuning.name + " " + modifierCombinations[k];
      if (c.strings[k] < 0) {
        EXPECT_EQ(notices,
                  Notices{"No string on " + std::string(k == 0 ? "no modifier" : modifierCombinations[k]) +
                          " in " + c.tuning.name})
            << what;
        EXPECT_EQ(e.entryCount(), 0) << what;
        EXPECT_TRUE(e.undoStack.empty()) << what;
        continue;
      }
      EXPECT_EQ(notices, Notices{}) << what;
      ASSERT_EQ(e.entryCount(), 1) << what;
      EXPECT_EQ(e.entries()[0], entry(4, {note(c.strings[k], 7)})) << what;
    }
  }
}

TEST(FretKey, OverridesAndUnknownFamilies) {
  EditorOptions options = test::startingWith(docOn("guitar-standard", {}));
  StringModifiers overrides;
  // Overrides are looked up by family, Guitar 6, while the notice names the tuning, Guitar
  // standard. Slot names are case-sensitive: small e is the highest string, 5, and B is string 4.
  overrides.set("Guitar 6", ModifierMap{{"Alt", "e"}, {"none", "B"}});
  options.modifierOverrides = overrides;
  EditorEngine e(std::move(options));
  EXPECT_EQ(press(e, "Alt+Digit1 Digit2"), Notices{});
  EXPECT_EQ(e.entries()[0].notes[0].string, 5);
  EXPECT_EQ(e.entries()[1].notes[0].string, 4);
  // The override replaces the whole map: Shift plays nothing now.
  EXPECT_EQ(press(e, "Shift+Digit2"), Notices{"No string on Shift in Guitar standard"});

  // A map naming a slot the tuning lacks plays no string either.
  e.modifierOverrides.set("Guitar 6", ModifierMap{{"none", "C"}});
  EXPECT_EQ(press(e, "Digit2"), Notices{"No string on no modifier in Guitar standard"});

  TuningRecord odd = *presetTuning("bass-eadg");
  // Neither the built-in maps nor the overrides know this family, so even a plain key finds no
  // string, although the tuning still has its four.
  odd.family = "Baritone";
  odd.name = "Baritone bass";
  e.load(newDocument(odd));
  EXPECT_EQ(press(e, "Digit2"), Notices{"No string on no modifier in Baritone bass"});
}

TEST(FretKey, CapsLockGivesFretsThirteenToTwentyFourAndKeepsTheOpenString) {
  struct Case {
    const char* chord;
    int fret;
  };
  // Caps adds 12 to the fret: Digit1 gives 13, and Equal, which is 12, gives 24. Backquote is
  // exempt and stays the open string, so fret 12 is reached by Equal without Caps.
  const std::vector<Case> cases = {
      {"Backquote", 0},    {"Digit1", 1},       {"Digit0", 10},
      {"Minus", 11},       {"Equal", 12},       {"Caps+Backquote", 0},
      {"Caps+Digit1", 13}, {"Caps+Digit9", 21}, {"Caps+Shift+Digit5", 17},
      {"Caps+Equal", 24},
  };
  for (const Case& c : cases) {
    EditorEngine e;
    press(e, c.chord);
    ASSERT_EQ(e.entryCount(), 1) << c.chord;
    EXPECT_EQ(e.entries()[0].notes[0].fret, c.fret) << c.chord;
  }
}

TEST(Place, OverwriteInsertAndAtTheEnd) {
  // The section mark sits on the first entry so that the two cases at 0 can tell a replaced entry
  // from one that is pushed back.
  const TabEntry a = withMarks(entry(4, {note(0, 1)}), sectionMarks("Verse"));
  const TabEntry b = entry(4, {note(1, 2)});
  const TabEntry c = entry(4, {note(2, 3)});
  const TabEntry typed = entry(4, {note(3, 9)});  // Alt+Digit9
  struct Case {
    const char* name;
    int cursor;
    bool insertMode;
    std::vector<TabEntry> after;
    int cursorAfter;
  };
  const std::vector<Case> cases = {
      // Overwriting keeps the bar marks of the entry it replaces.
      {"overwrite at 0", 0, false, {withMarks(typed, sectionMarks("Verse")), b, c}, 1},
      {"overwrite at 1", 1, false, {a, typed, c}, 2},
      // An inserted entry goes before the one with the mark; the mark stays.
      {"insert at 0", 0, true, {typed, a, b, c}, 1},
      {"insert at 2", 2, true, {a, b, typed, c}, 3},
      {"at the end", 3, false, {a, b, c, typed}, 4},
      {"at the end, insert mode", 3, true, {a, b, c, typed}, 4},
  };
  for (const Case& k : cases) {
    EditorEngine e(test::startingWith(docWith({a, b, c})));
    e.cursor = k.cursor;
    // A selection is opened on purpose, since without one the check that it gets cleared would
    // prove nothing.
    e.anchor = 0;
    e.insertMode = k.insertMode;
    press(e, "Alt+Digit9");
    EXPECT_EQ(e.entries().toVector(), k.after) << k.name;
    EXPECT_EQ(e.cursor, k.cursorAfter) << k.name;
    EXPECT_EQ(e.anchor, std::nullopt) << k.name << ": placing clears the selection";
    EXPECT_EQ(e.undoStack.size(), 1u) << k.name;
  }
}

TEST(Place, PendingSectionAndChangeWaitForAnEntryAtTheEnd) {
  EditorEngine e(test::startingWith(docWith({hit(4), hit(4)})));
  e.pendingSection = section("Chorus");
  e.pendingChange = BarChange{std::nullopt, std::nullopt, 90};
  e.cursor = 1;
  e.insertMode = true;
  press(e, "Digit1");
  EXPECT_FALSE(e.entries()[1].marks) << "an entry inserted in the middle never takes them";
  e.insertMode = false;
  // The insert moved the cursor on, so it is set back to write over the entry just inserted.
  e.cursor = 1;
  press(e, "Digit2");
  EXPECT_FALSE(e.entries()[1].marks) << "nor does one written over another";
  EXPECT_EQ(e.status().pendingSection, "Chorus");

  e.cursor = e.entryCount();
  // A rest counts as an entry here: it takes the section and the change together, and both pending
  // values are emptied so that the next note gets neither.
  press(e, "Space");
  BarMarks expected;
  expected.section = section("Chorus");
  expected.change = BarChange{std::nullopt, std::nullopt, 90};
  EXPECT_EQ(e.entries().back().marks, expected);
  EXPECT_FALSE(e.pendingSection || e.pendingChange);
  press(e, "Digit3");
  EXPECT_FALSE(e.entries().back().marks);

  // Undo takes the entry away but not the marks back into pending.
  press(e, "Ctrl+KeyZ Ctrl+KeyZ");
  EXPECT_FALSE(e.pendingSection);
}

TEST(Stack, AddsANoteToTheLastEntryInStringOrder) {
  EditorEngine e;
  // Enter arms stacking for one fret key, so it is pressed again before the third note. The notes
  // are typed on strings 3, 0 and 1 and stored by string. The cursor stays behind the one chord,
  // yet each note is an undo step of its own.
  press(e, "Alt+Digit5 Enter Digit3 Enter Shift+Digit2");
  ASSERT_EQ(e.entryCount(), 1);
  EXPECT_EQ(e.entries()[0].notes, (std::vector<TabNote>{note(0, 3), note(1, 2), note(3, 5)}));
  EXPECT_FALSE(e.stackPending);
  EXPECT_EQ(e.undoStack.size(), 3u);
  EXPECT_EQ(e.cursor, 1);
}

TEST(Stack, ReplacingTheNoteOnAString) {
  // The note carries a value in its optional fields, so that a replacement which rebuilt it from
  // scratch would show.
  TabNote kept = note(1, 3, {"slide", "vibrato"});
  kept.tied = true;
  kept.respell = true;
  kept.bend = 2;
  kept.lf = 3;
  kept.rf = "i";
  EditorEngine e(test::startingWith(docWith({entry(4, {note(0, 0), kept})})));
  e.cursor = 1;
  e.palmMute = true;
  EXPECT_EQ(press(e, "Enter Shift+Digit7"), (Notices{"Stack: the next fret key adds a note to the last entry",
                                                     "Replaced the note on the A string"}));
  TabNote replaced = kept;
  replaced.fret = 7;
  EXPECT_EQ(e.entries()[0].notes, (std::vector<TabNote>{note(0, 0), replaced}))
      << "only the fret changes; the modes are not added";

  // The same fret over the same string changes nothing, yet it is a step.
  e.markSaved();
  const TabDocument before = e.doc;
  press(e, "Enter Shift+Digit7");
  EXPECT_EQ(e.doc, before);
  EXPECT_EQ(e.undoStack.size(), 2u);
  EXPECT_TRUE(e.dirty);

  e.load(docOn("bass-beadg", {hit(4)}));
  // Shift+Ctrl plays string 0 on this tuning. The notice calls it B (low), where the A string
  // above went by its plain letter.
  EXPECT_EQ(press(e, "Enter Shift+Ctrl+Backquote"),
            (Notices{"Stack: the next fret key adds a note to the last entry",
                     "Replaced the note on the B (low) string"}));
}

TEST(Refusals, LeaveTheDocumentHistoryAndDirtyAlone) {
  struct Case {
    std::vector<TabEntry> entries;
    int cursor;
    const char* script;
    Notices notices;
  };
  // What counts is the entry before the cursor: with the cursor at 0, Enter is refused although a
  // note stands right there. The length keys are refused at their last press, as 4, 8, 16, 32
  // takes three Tabs and 4, 2, 1 takes two Shift+Tabs.
  const std::vector<Case> cases = {
      {{}, 0, "Enter", {"Nothing to stack onto"}},
      {{rest(4)}, 1, "Enter", {"Nothing to stack onto"}},
      {{hit(4)}, 0, "Enter", {"Nothing to stack onto"}},
      {{test::barRepeat(1)}, 1, "Enter", {"Nothing to stack onto"}},
      {{}, 0, "Shift+Enter", {"Nothing to repeat"}},
      {{hit(1), test::barRepeat(1)}, 2, "Shift+Enter", {"Use Mod+Shift+D to repeat a bar"}},
      {{}, 0, "Quote", {"Nothing to tie"}},
      {{rest(4)}, 1, "Quote", {"Nothing to tie"}},
      {{}, 0, "Period", {"Nothing to dot"}},
      {{hit(1), test::barRepeat(1)}, 2, "Period", {"A bar-repeat sign can't be dotted"}},
      {{}, 0, "Shift+Alt+Digit3", {"No string on Shift+Alt in Bass EADG"}},
      {{hit(4)},
       1,
       "Enter Shift+Alt+Digit3",
       {"Stack: the next fret key adds a note to the last entry", "No string on Shift+Alt in Bass EADG"}},
      {{}, 0, "Ctrl+KeyZ", {"Nothing to undo"}},
      {{}, 0, "Ctrl+Shift+KeyZ", {"Nothing to redo"}},
      {{hit(4)}, 1, "Tab Tab Tab Tab", {"Already at a 32nd note"}},
      {{hit(4)}, 1, "Shift+Tab Shift+Tab Shift+Tab", {"Already at a whole note"}},
  };
  for (const Case& c : cases) {
    EditorEngine e(test::startingWith(docWith(c.entries)));
    e.cursor = c.cursor;
    const TabDocument before = e.doc;
    EXPECT_EQ(press(e, c.script), c.notices) << c.script;
    // The accepted presses in these scripts change the current length or arm stacking, not the
    // document, so this holds for them too.
    EXPECT_EQ(e.doc, before) << c.script;
    EXPECT_TRUE(e.undoStack.empty()) << c.script;
    EXPECT_FALSE(e.dirty) << c.script;
    // A fret key without a string also uses up the armed stack; otherwise the next fret key would
    // still join the last entry.
    EXPECT_FALSE(e.stackPending) << c.script;
  }
}

TEST(RepeatAndTie, WhatIsCopiedFromTheLastEntry) {
  // The source is filled with values that should not be copied, and its length differs from the
  // current one, so that a field taken along by mistake shows up.
  TabNote source = note(1, 5, {"palmMute", "slide"});
  source.respell = true;
  source.tied = true;
  source.bend = 8;
  source.lf = 2;
  source.rf = "m";
  TabEntry last = entry(8, {note(0, 3), source}, true);
  last.tuplet = 5;
  EditorEngine e(test::startingWith(docWith({last})));
  e.cursor = 1;
  e.duration = 16;
  e.letRing = true;

  press(e, "Shift+Enter");
  // The techniques of the source are merged with the mode that is on now: letRing joins palmMute
  // and slide on one note and stands alone on the other.
  TabNote repeated = note(1, 5, {"letRing", "palmMute", "slide"});
  repeated.respell = true;
  EXPECT_EQ(e.entries()[1], entry(16, {note(0, 3, {"letRing"}), repeated}))
      << "techniques and respelling come along; the length, tuplet, tie, bend amount and fingers do not";

  // The tie starts from the entry just repeated, which now stands before the cursor. Its palmMute
  // and slide are dropped, and the letRing on the result comes from the mode.
  press(e, "Quote");
  TabNote tied = note(1, 5, {"letRing"});
  tied.tied = true;
  tied.respell = true;
  TabNote tiedLow = note(0, 3, {"letRing"});
  tiedLow.tied = true;
  EXPECT_EQ(e.entries()[2], entry(16, {tiedLow, tied})) << "a tie carries the pitch, not the techniques";

  // A rest repeats as a rest, in the current tuplet mode.
  EditorEngine r(test::startingWith(docWith({rest(2)})));
  r.cursor = 1;
  r.triplet = true;
  press(r, "Shift+Enter");
  // The half rest comes back as a quarter, the current length, just as a note would.
  TabEntry expected = rest(4);
  expected.triplet = true;
  EXPECT_EQ(r.entries()[1], expected);
}

TEST(NoteLength, ShorterAndLongerStepThroughTheValues) {
  EditorEngine e;
  std::vector<int> seen;
  // The fourth Tab is refused at 32, which is why 32 appears twice in the list.
  for (int i = 0; i < 4; ++i) {
    press(e, "Tab");
    seen.push_back(e.duration);
  }
  for (int i = 0; i < 5; ++i) {
    press(e, "Shift+Tab");
    seen.push_back(e.duration);
  }
  EXPECT_EQ(seen, (std::vector<int>{8, 16, 32, 32, 16, 8, 4, 2, 1}));
  EXPECT_EQ(press(e, "Shift+Tab"), Notices{"Already at a whole note"});
  press(e, "Digit1");
  EXPECT_EQ(e.entries()[0].duration, 1);
  EXPECT_EQ(e.undoStack.size(), 1u) << "a length change is no step";
}

TEST(Dot, TogglesTheLastEntryRestsToo) {
  EditorEngine e(test::startingWith(docWith({hit(4), rest(8)})));
  // The cursor is behind the rest, so the dot goes to the rest and the note before it stays as it
  // was.
  e.cursor = 2;
  EXPECT_EQ(press(e, "Period"), Notices{});
  EXPECT_TRUE(e.entries()[1].dotted);
  press(e, "Period");
  EXPECT_FALSE(e.entries()[1].dotted) << "a second press deletes the member";
  // Comparing with a fresh rest shows that taking the dot away restores the entry completely.
  EXPECT_EQ(e.entries()[1], rest(8));
  EXPECT_EQ(e.undoStack.size(), 2u);
  EXPECT_FALSE(e.entries()[0].dotted);
}

TEST(Remove, CarriesTheBarMarksOn) {
  BarMarks repeatEnd;
  repeatEnd.repeatEnd = 3;
  BarMarks repeatEnd4;
  repeatEnd4.repeatEnd = 4;
  repeatEnd4.ending = Ending::first;
  BarMarks startAndSection;
  startAndSection.repeatStart = true;
  startAndSection.section = section("Bridge");
  BarMarks own;
  own.section = section("Own");
  const TabEntry plain = hit(4);
  struct Case {
    const char* name;
    std::vector<TabEntry> entries;
    std::size_t start;
    std::size_t count;
    std::vector<TabEntry> after;
  };
  BarMarks endAndEnding;
  endAndEnding.repeatEnd = 4;
  endAndEnding.ending = Ending::first;
  BarMarks ownWithStart = own;
  ownWithStart.repeatStart = true;
  BarMarks startOnly;
  startOnly.repeatStart = true;
  // Marks of removed entries move to the entry after the gap, or to the one before it when the
  // removal reaches the end; in that case the section is dropped. When marks clash the receiver's
  // win: Own stays over Bridge, but the missing repeat start is added. Repeat counts of 3 and 4
  // merge into 4.
  const std::vector<Case> cases = {
      {"onto the entry after",
       {plain, withMarks(plain, repeatEnd), plain},
       1,
       1,
       {plain, withMarks(plain, repeatEnd)}},
      {"earlier marks win, the larger count wins",
       {withMarks(plain, repeatEnd), withMarks(plain, repeatEnd4), plain},
       0,
       2,
       {withMarks(plain, endAndEnding)}},
      {"the receiver's own marks win",
       {withMarks(plain, startAndSection), withMarks(plain, own)},
       0,
       1,
       {withMarks(plain, ownWithStart)}},
      {"at the end the section stays behind",
       {plain, withMarks(plain, startAndSection)},
       1,
       1,
       {withMarks(plain, startOnly)}},
      {"a section alone leaves no marks", {plain, withMarks(plain, own)}, 1, 1, {plain}},
      {"nothing left to take them", {withMarks(plain, repeatEnd)}, 0, 1, {}},
      {"a count past the end",
       {plain, plain, withMarks(plain, repeatEnd)},
       1,
       9,
       {withMarks(plain, repeatEnd)}},
  };
  for (const Case& c : cases) {
    EditorEngine e(test::startingWith(docWith(c.entries)));
    // remove is called directly with a start and a count, so the cursor plays no part in these
    // cases.
    e.remove(c.start, c.count);
    EXPECT_EQ(e.entries().toVector(), c.after) << c.name;
  }
}

TEST(History, UndoAndRedoThroughTheKeys) {
  EditorEngine e;
  press(e, "Digit1 Digit2 Digit3");
  // Saving before the overwrite lets the check after the undo show that stepping back from the
  // saved state makes the document dirty again.
  e.markSaved();
  e.cursor = 1;
  press(e, "Digit7");  // overwrites the second note
  EXPECT_EQ(e.cursor, 2);
  press(e, "Ctrl+KeyZ");
  EXPECT_EQ(e.cursor, 1) << "the cursor of before the edit";
  EXPECT_EQ(e.entries()[1].notes[0].fret, 2);
  EXPECT_TRUE(e.dirty);
  press(e, "Ctrl+Shift+KeyZ");
  EXPECT_EQ(e.entries()[1].notes[0].fret, 7);
  EXPECT_EQ(e.cursor, 2);
  // Four steps lie on the stack, the three notes and the overwrite, so four undos lead back to the
  // empty document.
  press(e, "Ctrl+KeyZ Ctrl+KeyZ Ctrl+KeyZ Ctrl+KeyZ");
  EXPECT_EQ(e.doc, newDocument());
  EXPECT_EQ(e.cursor, 0);
  EXPECT_EQ(press(e, "Ctrl+KeyZ"), Notices{"Nothing to undo"});
  // The undone steps could still be redone at this point; the new rest discards them.
  press(e, "Space");
  EXPECT_EQ(press(e, "Ctrl+Shift+KeyZ"), Notices{"Nothing to redo"}) << "a new edit empties redo";
}

TEST(NormalizeTech, SortedInCodeUnitOrderWithoutDuplicates) {
  EXPECT_EQ(normalizeTech({"vibrato", "palmMute", "accent", "letRing", "palmMute", "bend"}),
            (std::vector<std::string>{"accent", "bend", "letRing", "palmMute", "vibrato"}));
  // The list of technique names is already sorted and free of duplicates, so normalizing it must
  // give it back unchanged.
  EXPECT_EQ(normalizeTech(techniqueNames), techniqueNames);
  EXPECT_TRUE(normalizeTech({}).empty());
}

}  // namespace
}  // namespace brindlet
