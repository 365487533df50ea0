/*
 * Checks the field that writes fingerings onto the notes of the entry before the cursor. KeyF
 * opens it, 1 to 4 name fretting fingers, p i m a c name plucking fingers, and a full stop skips a
 * note. Each hand fills the notes from the lowest upwards on its own count, and a finger that
 * would fall beyond the last note is refused as it is typed. Return applies the fingers, and so
 * does a key that enters a note or a rest, which then does its usual work.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/engine/engine.h"
#include "tests/builders.h"
#include "tests/engine_builders.h"

namespace brindlet {
namespace {

using test::docWith;
using test::entry;
using test::fingered;
using test::hit;
using test::note;
using test::Notices;
using test::press;

// The two hands don't use up each other's notes: 1 i puts both on the lower note. In 1 . m the
// skip pushes m to the upper note, where it would otherwise have joined the 1. Skips with no
// finger after them are ignored, so 3 . . is accepted on a single note.
TEST(FingeringField, KeyScripts) {
  struct Case {
    const char* what;
    std::vector<TabNote> notes;  // of the entry before the cursor
    const char* script;          // after the field has opened
    Notices notices;
    std::vector<TabNote> after;
    bool open;  // the field is still open
  };
  const char* const help =
      "Fingering: 1\u20134 fretting, p i m a c plucking, . skips a note; Return to commit, Esc to cancel";
  // Shared by most cases: fret 3 on string 0 and fret 5 on string 1, both without fingers to begin
  // with.
  const TabNote low = note(0, 3);
  const TabNote high = note(1, 5);
  // Inside the field p, a, m and i are fingers and not the editor's own commands, and Caps Lock
  // doesn't turn the digits into anything else. Shift does change a letter, so Shift+P is refused.
  const std::vector<Case> cases = {
      {"1 2 fingers both notes",
       {low, high},
       "Digit1 Digit2 Enter",
       {"Fingering field closed"},
       {fingered(low, 1, {}), fingered(high, 2, {})},
       false},
      {"a third finger of one hand",
       {low, high},
       "Digit1 Digit2 Digit3",
       {"Only 2 notes"},
       {low, high},
       true},
      {". 2 fingers only the upper note",
       {low, high},
       "Period Digit2 Enter",
       {"Fingering field closed"},
       {low, fingered(high, 2, {})},
       false},
      {"1 i: finger and pluck on the lower note",
       {low, high},
       "Digit1 KeyI Enter",
       {"Fingering field closed"},
       {fingered(low, 1, "i"), high},
       false},
      {"a skip moves the next finger of either hand",
       {low, high},
       "Digit1 Period KeyM Enter",
       {"Fingering field closed"},
       {fingered(low, 1, {}), fingered(high, {}, "m")},
       false},
      {"every plucking letter",
       {note(0, 1), note(1, 1), note(2, 1), note(3, 1)},
       "KeyP KeyI KeyM KeyA Enter",
       {"Fingering field closed"},
       {fingered(note(0, 1), {}, "p"), fingered(note(1, 1), {}, "i"), fingered(note(2, 1), {}, "m"),
        fingered(note(3, 1), {}, "a")},
       false},
      {"c on a single note",
       {low},
       "KeyC Digit4 Enter",
       {"Fingering field closed"},
       {fingered(low, 4, "c")},
       false},
      {"one note", {low}, "Digit1 Digit2", {"Only 1 note"}, {low}, true},
      {"a skip past the last note", {low}, "Period KeyI", {"Only 1 note"}, {low}, true},
      {"skips after the last finger count for nothing",
       {low},
       "Digit3 Period Period Enter",
       {"Fingering field closed"},
       {fingered(low, 3, {})},
       false},
      {"the keys 1 to 4 are fingers with Caps Lock too",
       {low},
       "Caps+Digit2 Caps+Enter",
       {"Upper octave on", "Fingering field closed"},
       {fingered(low, 2, {})},
       false},
      {"nothing typed", {low}, "Enter", {"Fingering field closed"}, {low}, false},
      {"Backspace on nothing", {low}, "Backspace", {"Fingering field is empty"}, {low}, true},
      {"Backspace removes the last character",
       {low, high},
       "Digit1 Digit2 Backspace Enter",
       {"Fingering field closed"},
       {fingered(low, 1, {}), high},
       false},
      {"i, p, a and m keep away from techniques and modes",
       {low},
       "KeyP Backspace KeyA Backspace KeyM Enter",
       {"Fingering field closed"},
       {fingered(low, {}, "m")},
       false},
      {"Shift+P is no finger", {low}, "Shift+KeyP", {help}, {low}, true},
      {"other keys", {low}, "KeyH KeyX Slash KeyF", {help, help, help, help}, {low}, true},
  };
  for (const Case& c : cases) {
    // The leading entry makes sure that the field works on the entry before the cursor and not
    // simply on the first one.
    EditorEngine e(test::startingWith(docWith({hit(4), entry(4, c.notes)})));
    e.cursor = 2;
    EXPECT_EQ(press(e, "KeyF"), Notices{"Fingering field open"}) << c.what;
    EXPECT_EQ(press(e, c.script), c.notices) << c.what;
    EXPECT_EQ(e.field.has_value(), c.open) << c.what;
    EXPECT_EQ(e.entries()[1].notes, c.after) << c.what;
    // Fingers are written into the existing entry: none is added and the cursor stays put.
    EXPECT_EQ(e.entryCount(), 2) << c.what;
    EXPECT_EQ(e.cursor, 2) << c.what;
    // Closing the field with the notes as they were, as when nothing was typed, must neither add
    // an undo step nor mark the document as changed.
    const bool changed = c.after != c.notes;
    EXPECT_EQ(e.undoStack.size(), changed ? 1u : 0u) << c.what;
    EXPECT_EQ(e.dirty, changed) << c.what;
  }
}

// At cursor 0 no entry comes before it; at cursor 1 the entry before it is a rest. Both are
// refused and no field opens.
TEST(FingeringField, OnlyOnANote) {
  for (const int cursor : {0, 1}) {
    EditorEngine e(test::startingWith(docWith({entry(4)})));
    e.cursor = cursor;
    EXPECT_EQ(press(e, "KeyF"), Notices{"No note to finger"});
    EXPECT_FALSE(e.field);
  }
}

// A finger typed for one hand replaces that hand's mark on its note and leaves everything else,
// here the 4 on the lower note and the m on the upper.
TEST(FingeringField, NewFingersReplaceOnlyTheirOwnNotes) {
  const TabNote low = fingered(note(0, 3), 4, "p");
  const TabNote high = fingered(note(1, 5), 3, "m");
  EditorEngine e(test::startingWith(docWith({entry(4, {low, high})})));
  e.cursor = 1;
  // The skip is spent on the 1, which goes to the upper note. The i comes later but is the first
  // plucking finger, so it starts from the lower note.
  press(e, "KeyF Period Digit1 KeyI Enter");
  EXPECT_EQ(e.entries()[0].notes,
            (std::vector<TabNote>{fingered(note(0, 3), 4, "i"), fingered(note(1, 5), 1, "m")}));
}

// Plain 1 to 4 are fingers, so a key closes the field this way only if it is another fret key, has
// a modifier or is Space.
TEST(FingeringField, AFretKeyOrSpaceAppliesTheFingersAndCarriesOn) {
  struct Case {
    const char* what;
    const char* script;
    Notices notices;
    TabEntry next;  // entered after the fingered note
  };
  // In every case the 2 is the finger and the second key makes the new entry. Shift+1 is fret 1 on
  // string 1, since the modifier chooses the string, and Caps Lock raises fret 5 to 5 + 12 = 17.
  const std::vector<Case> cases = {
      {"5 enters a note", "Digit2 Digit5", {"Fingering field closed"}, entry(4, {note(0, 5)})},
      {"with Caps Lock at fret 17",
       "Digit2 Caps+Digit5",
       {"Upper octave on", "Fingering field closed"},
       entry(4, {note(0, 17)})},
      {"a fret key with a modifier",
       "Digit2 Shift+Digit1",
       {"Fingering field closed"},
       entry(4, {note(1, 1)})},
      {"the open string", "Digit2 Backquote", {"Fingering field closed"}, entry(4, {note(0, 0)})},
      {"Space enters a rest", "Digit2 Space", {"Fingering field closed"}, entry(4)},
  };
  for (const Case& c : cases) {
    EditorEngine e(test::startingWith(docWith({entry(4, {note(0, 3)})})));
    e.cursor = 1;
    press(e, "KeyF");
    EXPECT_EQ(press(e, c.script), c.notices) << c.what;
    EXPECT_FALSE(e.field) << c.what;
    ASSERT_EQ(e.entryCount(), 2) << c.what;
    // The finger goes to the old note, so it must be applied before the new entry moves the cursor
    // on.
    EXPECT_EQ(e.entries()[0].notes, (std::vector<TabNote>{fingered(note(0, 3), 2, {})})) << c.what;
    EXPECT_EQ(e.entries()[1], c.next) << c.what;
    // Two steps: the fingers, then the new entry.
    EXPECT_EQ(e.undoStack.size(), 2u) << c.what;
  }
}

// The length can be set for the next note while fingers are being typed.
TEST(FingeringField, TheLengthKeysLeaveItOpen) {
  EditorEngine e(test::startingWith(docWith({entry(4, {note(0, 3)})})));
  e.cursor = 1;
  press(e, "KeyF Digit1 Tab Tab");
  // Tab halves the length twice, from 4 to 8 and then to 16.
  EXPECT_EQ(e.duration, 16);
  EXPECT_TRUE(e.field);
  // A 7 is no finger, so it closes the field and enters the note at the new length.
  press(e, "Digit7");
  EXPECT_EQ(e.entries()[1], entry(16, {note(0, 7)}));
}

// The field stays tied to the entry it was opened on and doesn't move to whichever entry is before
// the cursor later.
TEST(FingeringField, AnEntryThatWentAwayIsLeftAlone) {
  // The document changes while the field is open (a palette command can).
  EditorEngine e(test::startingWith(docWith({hit(4), entry(4, {note(0, 3)})})));
  e.cursor = 2;
  press(e, "KeyF Digit1");
  // Removes the fingered entry, which leaves another note before the cursor that must not receive
  // the finger.
  e.entries().erase(1);
  e.cursor = 1;
  // A further finger is refused, yet Return still closes the field, so the user is not stuck in
  // it.
  EXPECT_EQ(press(e, "Digit2"), Notices{"No note to finger"});
  EXPECT_EQ(press(e, "Enter"), Notices{"Fingering field closed"});
  EXPECT_EQ(e.doc, docWith({hit(4)}));
  EXPECT_TRUE(e.undoStack.empty());

  // An entry that is a rest now is not fingered either.
  EditorEngine r(test::startingWith(docWith({entry(4, {note(0, 3)})})));
  r.cursor = 1;
  press(r, "KeyF Digit1");
  // The entry still exists at its index but has no notes left, so the finger is dropped and no
  // undo step is made.
  r.entries().set(0, entry(4));
  EXPECT_EQ(press(r, "Enter"), Notices{"Fingering field closed"});
  EXPECT_EQ(r.doc, docWith({entry(4)}));
  EXPECT_TRUE(r.undoStack.empty());
}

}  // namespace
}  // namespace brindlet
