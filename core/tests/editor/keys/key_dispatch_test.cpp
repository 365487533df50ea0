/*
 * Sends written-out key strokes to EditorEngine and checks the notices each answers and the state
 * it leaves. A chord names its modifiers, and "Caps+" and "Repeat+" set the Caps Lock and
 * auto-repeat flags of the stroke. Scripts press several chords on one engine, so state carries
 * from one to the next: a stroke without "Caps+" after one with it switches the upper octave off.
 * A pending stack and an open field change what the following keys do, so those tests first bring
 * the engine into that state and then press on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/engine/engine.h"
#include "tests/builders.h"
#include "tests/engine_builders.h"

namespace brindlet {
namespace {

using test::docWith;
using test::entry;
using test::hit;
using test::note;
using test::Notices;
using test::press;
using test::rest;
using test::stroke;

// A claim depends on the platform, the modifiers and the kind of key. Ctrl+Shift+ArrowLeft is
// claimed on Windows but not on the Mac, where Meta+Shift+ArrowLeft is, while Ctrl+Digit3 is
// claimed on the Mac too, because there Ctrl picks a string.
TEST(EngineClaims, TheEditorsKeysAndBareModifiers) {
  struct Case {
    const char* platform;
    const char* chord;
    bool claimed;
  };
  const std::vector<Case> cases = {
      {"linux", "Digit5", true},
      {"linux", "Shift+Ctrl+Alt+Equal", true},
      {"linux", "Meta+Digit3", false},
      {"linux", "Space", true},
      {"linux", "Shift+Space", false},
      {"linux", "Alt+Space", false},
      {"linux", "Ctrl+Tab", false},
      {"linux", "KeyQ", false},
      {"linux", "ShiftLeft", true},
      {"linux", "ControlRight", true},
      {"linux", "AltLeft", true},
      {"linux", "MetaLeft", false},
      {"linux", "Ctrl+KeyZ", true},
      {"linux", "Meta+KeyZ", false},
      {"windows", "Ctrl+Shift+ArrowLeft", true},
      {"mac", "Ctrl+Shift+ArrowLeft", false},
      {"mac", "Meta+Shift+ArrowLeft", true},
      {"mac", "Ctrl+KeyK", false},
      {"mac", "Ctrl+Digit3", true},
      {"linux", "CapsLock", true},
      // Auto-repeats are claimed although key may drop them.
      {"linux", "Repeat+Digit5", true},
  };
  for (const Case& c : cases) {
    // Each row gets its own engine with no field open, since an open field would claim even KeyQ.
    EditorEngine e(test::startingWith(docWith({}), c.platform));
    EXPECT_EQ(e.claims(stroke(c.chord)), c.claimed) << c.platform << " " << c.chord;
  }
}

// KeyQ, Shift+Space, Meta+Digit3 and MetaLeft are refused in the table above, so only the open
// field can explain the claim here.
TEST(EngineClaims, AnOpenFieldClaimsEveryKey) {
  EditorEngine e;
  e.field = ChordField{};
  for (const char* chord : {"KeyQ", "Shift+Space", "Meta+Digit3", "F5", "MetaLeft"}) {
    EXPECT_TRUE(e.claims(stroke(chord))) << chord;
  }
}

TEST(EngineKey, CapsLockComesWithEveryStroke) {
  EditorEngine e;
  // The Caps Lock state is read from the flag on the stroke, not from the CapsLock key, so a key
  // bound to nothing can still switch the octave.
  EXPECT_EQ(e.key(stroke("Caps+KeyQ")), Notices{"Upper octave on"}) << "even a key that is not the editor's";
  EXPECT_TRUE(e.upperOctave);
  EXPECT_EQ(e.key(stroke("Caps+Digit3")), Notices{});
  // Digit3 is fret 3 and the upper octave adds 12, which gives 15.
  EXPECT_EQ(e.entries()[0].notes[0].fret, 15);
  EXPECT_EQ(e.key(stroke("Repeat+Digit3")), Notices{"Upper octave off"})
      << "a dropped repeat still carries it";
  // Still the one note from Caps+Digit3: the repeated stroke changed the octave but entered
  // nothing.
  EXPECT_EQ(e.entryCount(), 1);
  // A refused stroke answers the Caps Lock notice first.
  EXPECT_EQ(e.key(stroke("Caps+Shift+Ctrl+Digit1")),
            (Notices{"Upper octave on", "No string on Shift+Ctrl in Bass EADG"}));
  // The Caps Lock key itself does nothing beyond its state.
  const std::size_t steps = e.undoStack.size();
  // This stroke has no "Caps+", so it reports the lock as off; an undo step here would make Ctrl+Z
  // undo nothing visible.
  EXPECT_EQ(e.key(stroke("CapsLock")), Notices{"Upper octave off"});
  EXPECT_EQ(e.undoStack.size(), steps);
}

// Here the state arrives without a key stroke. Passing the value already held answers an empty
// list, so a caller may sync as often as it likes without repeated notices.
TEST(EngineKey, SyncCapsLockAnnouncesOnlyAChange) {
  EditorEngine e;
  EXPECT_EQ(e.syncCapsLock(true), Notices{"Upper octave on"});
  EXPECT_EQ(e.syncCapsLock(true), Notices{});
  EXPECT_TRUE(e.upperOctave);
  EXPECT_EQ(e.syncCapsLock(false), Notices{"Upper octave off"});
  EXPECT_FALSE(e.upperOctave);
}

TEST(EngineKey, AutoRepeatIsDroppedExceptForTheRepeatableActions) {
  struct Case {
    const char* script;
    int entries;   // after the script, from an empty document
    int duration;  // the note length after it
  };
  // The numbers tell an obeyed repeat from a dropped one. Three Tabs take the length from 4
  // through 8 and 16 to 32, and two Shift+Tabs from 4 through 2 to 1. Three notes less two undos
  // leave 1 entry; a dropped repeat would leave 2. In the last row a note, one repeat and one tie
  // make 3, where obeyed repeats would make more.
  const std::vector<Case> cases = {
      // Holding a fret key enters one note; holding Space one rest.
      {"Digit3 Repeat+Digit3 Repeat+Digit3", 1, 4},
      {"Space Repeat+Space", 1, 4},
      {"Enter Repeat+Enter", 0, 4},
      {"Shift+Enter Repeat+Shift+Enter", 0, 4},
      // The length keys, undo and redo repeat.
      {"Tab Repeat+Tab Repeat+Tab", 0, 32},
      {"Shift+Tab Repeat+Shift+Tab", 0, 1},
      {"Digit1 Digit2 Digit3 Ctrl+KeyZ Repeat+Ctrl+KeyZ", 1, 4},
      {"Digit1 Digit2 Ctrl+KeyZ Ctrl+KeyZ Ctrl+Shift+KeyZ Repeat+Ctrl+Shift+KeyZ", 2, 4},
      // Dot, tie and repeat do not.
      {"Digit1 Shift+Enter Repeat+Shift+Enter Quote Repeat+Quote", 3, 4},
  };
  for (const Case& c : cases) {
    EditorEngine e;
    press(e, c.script);
    EXPECT_EQ(e.entryCount(), c.entries) << c.script;
    EXPECT_EQ(e.duration, c.duration) << c.script;
  }
  // A dot shows in neither the entry count nor the note length, so it is read from the entry
  // itself. The cursor stands after the only entry, which is the one the dot key acts on.
  EditorEngine dotted(test::startingWith(docWith({hit(4)})));
  dotted.cursor = 1;
  press(dotted, "Period Repeat+Period");
  EXPECT_TRUE(dotted.entries()[0].dotted) << "a held dot key dots once";
}

// Enter leaves a stack pending, and the next key settles it: a fret key joins the last entry or
// replaces the note on the same string, Enter cancels and starts again, and other commands cancel.
// A bare Shift, a Caps Lock change and the unbound KeyQ leave it pending. A refused fret key ends
// it with only its own notice.
TEST(EngineKey, APendingStackAndTheKeysAfterIt) {
  struct Case {
    const char* script;  // pressed after Enter on a doc of one note
    Notices notices;
    bool pending;
    int notes;  // of the last entry
  };
  const std::vector<Case> cases = {
      {"Escape", {"Stack cancelled"}, false, 1},
      {"Tab", {"Stack cancelled"}, false, 1},
      {"Enter", {"Stack cancelled", "Stack: the next fret key adds a note to the last entry"}, true, 1},
      {"Caps+CapsLock", {"Upper octave on"}, true, 1},
      // A bare Shift changes nothing: it is the modifier of the fret key after it.
      {"ShiftLeft Shift+Digit5", {}, false, 2},
      {"KeyQ Digit7", {"Replaced the note on the E string"}, false, 1},
      {"Space", {"Stack cancelled"}, false, 1},
      {"Shift+Ctrl+Digit5", {"No string on Shift+Ctrl in Bass EADG"}, false, 1},
  };
  for (const Case& c : cases) {
    EditorEngine e(test::startingWith(docWith({hit(4)})));
    e.cursor = 1;
    // With the cursor at 1 this selects the only entry, so every row also runs with a selection
    // standing.
    e.anchor = 0;
    ASSERT_EQ(press(e, "Enter"), Notices{"Stack: the next fret key adds a note to the last entry"});
    EXPECT_EQ(press(e, c.script), c.notices) << c.script;
    EXPECT_EQ(e.stackPending, c.pending) << c.script;
    // Index 0 is the note that was there before Enter, the entry a stacked note has to join; a
    // fret key that ignored the stack would leave it with one note.
    EXPECT_EQ(static_cast<int>(e.entries()[0].notes.size()), c.notes) << c.script;
  }
  // Esc with a stack pending only cancels the stack: the selection stays.
  EditorEngine e(test::startingWith(docWith({hit(4), hit(4)})));
  // Anchor 0 and cursor 2 select both entries. It then takes two presses of Esc, the first for the
  // stack and the second for the selection.
  e.cursor = 2;
  e.anchor = 0;
  press(e, "Enter Escape");
  EXPECT_EQ(e.selection(), (EntryRange{0, 2}));
  press(e, "Escape");
  EXPECT_EQ(e.selection(), std::nullopt) << "without a stack Esc clears the selection";
}

TEST(EngineKey, AnOpenFieldTakesTheKey) {
  EditorEngine e(test::startingWith(docWith({hit(4)})));
  e.cursor = 1;
  EXPECT_EQ(press(e, "Slash"), Notices{"Chord field open"});
  // The whole document is kept for comparison, so an edit of any kind by the next script would
  // show.
  const TabDocument before = e.doc;
  // Keys that would edit the document are the field's now.
  press(e, "Digit3 Space Ctrl+KeyZ Tab ShiftLeft Repeat+Digit3");
  EXPECT_EQ(e.doc, before);
  EXPECT_TRUE(e.field.has_value());
  EXPECT_EQ(press(e, "Caps+CapsLock"), Notices{"Upper octave on"});
  // "Caps+" stays on the stroke so that the octave does not change here; the plain KeyF below does
  // change it and answers that notice first.
  EXPECT_EQ(press(e, "Caps+Escape"), Notices{"Chord cancelled"});
  EXPECT_FALSE(e.field.has_value());

  EXPECT_EQ(press(e, "KeyF"), (Notices{"Upper octave off", "Fingering field open"}));
  EXPECT_EQ(press(e, "Repeat+Escape"), Notices{}) << "a held Esc is dropped";
  EXPECT_TRUE(e.field.has_value());
  EXPECT_EQ(press(e, "Escape"), Notices{"Fingering cancelled"});
  // The last two fields are set directly rather than opened by a key, because only the answer to
  // Esc matters here.
  e.field = CountField{{0, 0}, "", 2, false};
  EXPECT_EQ(press(e, "Escape"), Notices{"Repeat cancelled"});
  e.field = ModifierField{"A"};
  EXPECT_EQ(press(e, "Escape"), Notices{"String modifier unchanged"});
  EXPECT_FALSE(e.dirty);
}

// Undo moves between Ctrl and Meta with the platform, but string choice does not, so on the Mac
// Ctrl+KeyZ does nothing while Ctrl+Digit3 enters a note.
TEST(EngineKey, TheCommandModifierPerPlatform) {
  struct Case {
    const char* platform;
    const char* undo;     // the chord that undoes there
    const char* nothing;  // the same letter with the other key: nothing
  };
  const std::vector<Case> cases = {
      {"linux", "Ctrl+KeyZ", "Meta+KeyZ"},
      {"windows", "Ctrl+KeyZ", "Meta+KeyZ"},
      {"mac", "Meta+KeyZ", "Ctrl+KeyZ"},
  };
  for (const Case& c : cases) {
    EditorEngine e(test::startingWith(docWith({}), c.platform));
    press(e, "Digit3 Digit5");
    EXPECT_EQ(press(e, c.nothing), Notices{}) << c.platform;
    EXPECT_EQ(e.entryCount(), 2) << c.platform;
    press(e, c.undo);
    EXPECT_EQ(e.entryCount(), 1) << c.platform;
    // Ctrl with a fret key is a string modifier on every platform.
    press(e, "Ctrl+Digit3");
    // Undo left one entry, so the new note is entry 1. Ctrl picks the D string, which is stored as
    // string 2.
    EXPECT_EQ(e.entries()[1].notes[0].string, 2) << c.platform;
  }
}

TEST(EngineKey, EachKeyAnswersItsOwnNotices) {
  EditorEngine e;
  // Both answers are held before either is compared: if notices piled up in the engine, the second
  // would still contain "Palm mute on".
  const Notices first = e.key(stroke("KeyM"));
  const Notices second = e.key(stroke("KeyL"));
  EXPECT_EQ(first, Notices{"Palm mute on"});
  EXPECT_EQ(second, Notices{"Let ring on"});
  EXPECT_EQ(e.key(stroke("Digit0")), Notices{}) << "note entry is silent";
  // Palm mute was switched on first, yet letRing stands first, so the list does not follow the
  // order of the presses.
  EXPECT_EQ(e.entries()[0].notes[0].tech, (std::vector<std::string>{"letRing", "palmMute"}));
}

}  // namespace
}  // namespace brindlet
