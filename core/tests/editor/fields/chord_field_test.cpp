/*
 * Drives the editor engine with scripted key presses and checks the notices, the field state and
 * the document that each script leaves behind. Slash opens the field, each character typed then
 * stands for the next string counting from string 0, and Return turns the characters into one
 * entry at the cursor. The field keeps the characters as typed; octave, note length and tuning are
 * read at Return, which is why several tests change them while the field is open. A refused key or
 * a refused Return leaves the field open and the document untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/engine/engine.h"
#include "tests/builders.h"
#include "tests/editor/palette/command_checks.h"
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

// Shift flips a single fret against the octave in force at Return. With the upper octave off,
// Shift+5 gives 5 + 12 = 17 and plain 5 gives 5; with it on, the two trade places. The open string
// is 0 in either case. Minus is fret 11, so Shift+Minus gives 23, and Equal is fret 12.
TEST(ChordField, KeyScripts) {
  struct Case {
    const char* what;
    const char* tuning;
    const char* script;  // after the field has opened
    // Notices of the script alone, in order; the one for opening the field is checked apart.
    Notices notices;
    std::vector<TabNote> notes;  // of the chord entered; none: the field stays open
  };
  const char* const help = "Chord field: one character per string, Return to commit, Esc to cancel";
  // In the first shape the keys 3 2 ` . x 3 fall on strings 0 to 5: the skip leaves string 3
  // without a note, and the mute becomes a dead note at fret 0 on string 4. Caps Lock travels with
  // every stroke, so a Return without Caps+ after typing with it turns the upper octave off again
  // before the frets are worked out.
  const std::vector<Case> cases = {
      {"a shape with a skip and a mute",
       "guitar-standard",
       "Digit3 Digit2 Backquote Period KeyX Digit3 Enter",
       {"Chord field closed"},
       {note(0, 3), note(1, 2), note(2, 0), note(4, 0, {"dead"}), note(5, 3)}},
      {"Shift flips one fret's octave",
       "bass-eadg",
       "Shift+Digit5 Digit5 Enter",
       {"Chord field closed"},
       {note(0, 17), note(1, 5)}},
      {"Caps Lock on before Return sets the shape's octave",
       "bass-eadg",
       "Shift+Digit5 Digit5 Shift+Backquote Backquote Caps+Enter",
       {"Upper octave on", "Chord field closed"},
       {note(0, 5), note(1, 17), note(2, 0), note(3, 0)}},
      {"the shape's octave at commit time, not at typing time",
       "bass-eadg",
       "Caps+Digit1 Caps+Shift+Minus Enter",
       {"Upper octave on", "Upper octave off", "Chord field closed"},
       {note(0, 1), note(1, 23)}},
      {"Shift alone then Shift+5",
       "bass-eadg",
       "ShiftLeft Shift+Digit5 Enter",
       {"Chord field closed"},
       {note(0, 17)}},
      {"one mute", "bass-eadg", "KeyX Enter", {"Chord field closed"}, {note(0, 0, {"dead"})}},
      {"the last string",
       "bass-eadg",
       "Period Period Period Equal Enter",
       {"Chord field closed"},
       {note(3, 12)}},
      {"a fifth character on four strings",
       "bass-eadg",
       "Digit1 Digit2 Digit3 Digit4 Digit5",
       {"Only 4 strings"},
       {}},
      {"skips only", "bass-eadg", "Period Period Enter", {"Chord is empty"}, {}},
      {"nothing typed", "bass-eadg", "Enter", {"Chord is empty"}, {}},
      {"Backspace on nothing", "bass-eadg", "Backspace", {"Chord field is empty"}, {}},
      {"Backspace removes the last character",
       "bass-eadg",
       "Digit1 Digit2 Backspace Digit3 Enter",
       {"Chord field closed"},
       {note(0, 1), note(1, 3)}},
      {"Ctrl or Alt with a fret key", "bass-eadg", "Ctrl+Digit1 Alt+Digit2", {help, help}, {}},
      {"Meta with a fret key is no fret key", "bass-eadg", "Meta+Digit1", {help}, {}},
      {"other keys", "bass-eadg", "Space KeyH Shift+Enter Shift+KeyX", {help, help, help, help}, {}},
  };
  for (const Case& c : cases) {
    // A fresh engine for each case, so Caps Lock state and undo steps from one script can't reach
    // the next.
    EditorEngine e(test::startingWith(docOn(c.tuning, {})));
    EXPECT_EQ(press(e, "Slash"), Notices{"Chord field open"}) << c.what;
    EXPECT_EQ(press(e, c.script), c.notices) << c.what;
    // Typing alone writes nothing: until Return succeeds there is neither an entry nor an undo
    // step.
    if (c.notes.empty()) {
      EXPECT_TRUE(e.field) << c.what;
      EXPECT_EQ(e.entryCount(), 0) << c.what;
      EXPECT_TRUE(e.undoStack.empty()) << c.what;
      continue;
    }
    EXPECT_FALSE(e.field) << c.what;
    // Stops here on a wrong count, because the next check reads entry 0.
    ASSERT_EQ(e.entryCount(), 1) << c.what;
    EXPECT_EQ(e.entries()[0], entry(4, c.notes)) << c.what;
    EXPECT_EQ(e.cursor, 1) << c.what;
    // The whole chord is a single undo step, however many strings it covers.
    EXPECT_EQ(e.undoStack.size(), 1u) << c.what;
    EXPECT_TRUE(e.dirty) << c.what;
  }
}

// A chord goes in as a single note does: it takes the current length, palm mute and triplet, and
// it overwrites the entry at the cursor.
TEST(ChordField, EntersLikeANoteAtTheLengthAndModes) {
  EditorEngine e(test::startingWith(docWith({hit(4), hit(4), hit(4)})));
  e.cursor = 1;
  e.palmMute = true;
  e.triplet = true;
  // The length keys work inside the field and leave it open.
  EXPECT_EQ(press(e, "Slash Digit2 Tab Shift+Tab Shift+Tab"), (Notices{"Chord field open"}));
  // From a quarter note, Tab goes to 8, and the two Shift+Tabs go back to 4 and on to 2.
  EXPECT_EQ(e.duration, 2);
  // Set by hand to the longest length, so that the next Shift+Tab has nowhere to go and must be
  // refused without closing the field.
  e.duration = 1;
  EXPECT_EQ(press(e, "Shift+Tab"), Notices{"Already at a whole note"});
  EXPECT_TRUE(e.field);
  press(e, "Digit3 Enter");
  // Overwrite mode: it takes the place of entry 1.
  ASSERT_EQ(e.entryCount(), 3);
  // The 2 was typed before the length keys and the 3 after them, yet both are in the chord. Palm
  // mute marks each note, while the triplet belongs to the entry.
  TabEntry chord = entry(1, {note(0, 2, {"palmMute"}), note(1, 3, {"palmMute"})});
  chord.triplet = true;
  EXPECT_EQ(e.entries()[1], chord);
  EXPECT_EQ(e.cursor, 2);
  // One undo brings back the overwritten entry and puts the cursor back in front of it.
  press(e, "Ctrl+KeyZ");
  EXPECT_EQ(e.doc, docWith({hit(4), hit(4), hit(4)}));
  EXPECT_EQ(e.cursor, 1);
}

// Characters are matched to strings only at Return, so a tuning with fewer strings drops the
// surplus ones instead of producing notes on strings that don't exist.
TEST(ChordField, StringsTheTuningNoLongerHasGiveNoNote) {
  EditorEngine e(test::startingWith(docOn("guitar-standard", {})));
  press(e, "Slash Digit1 Digit2 Digit3 Digit4 Digit5 Digit6");
  // The tuning changes while the field is open (a palette command can).
  e.track().tuning = *presetTuning("bass-eadg");
  EXPECT_EQ(press(e, "Enter"), Notices{"Chord field closed"});
  ASSERT_EQ(e.entryCount(), 1);
  // The characters for strings 4 and 5, frets 5 and 6, are gone; the other four keep their places.
  EXPECT_EQ(e.entries()[0].notes, (std::vector<TabNote>{note(0, 1), note(1, 2), note(2, 3), note(3, 4)}));

  press(e, "Slash Period Period Period Period Digit5");
  e.track().tuning = *presetTuning("bass-eadg");
  // Skips give no note, so Return refuses and keeps the field. They still fill their strings,
  // which is why one more character is refused below.
  EXPECT_EQ(press(e, "Enter"), Notices{"Chord is empty"});
  EXPECT_TRUE(e.field);
  EXPECT_EQ(press(e, "Digit1"), Notices{"Only 4 strings"});
}

// The same loss of strings, this time through the real tuning command, which must leave the open
// field alone.
TEST(ChordField, ATuningCommandWhileItIsOpen) {
  EditorEngine e(test::startingWith(docOn("guitar-standard", {})));
  press(e, "Slash Digit1 Digit2 Digit3 Digit4 Digit5 Digit6");
  EXPECT_EQ(e.runCommand("tuning", test::argsOf({{"tuning", "EADG"}})).size(), 1u);
  ASSERT_EQ(e.track().tuning.strings.size(), 4u);
  ASSERT_TRUE(e.field);
  EXPECT_EQ(press(e, "Enter"), Notices{"Chord field closed"});
  EXPECT_EQ(e.entries()[0].notes, (std::vector<TabNote>{note(0, 1), note(1, 2), note(2, 3), note(3, 4)}));
}

}  // namespace
}  // namespace brindlet
