/*
 * Checks what the four kinds of input field have in common. While one is open it receives every
 * key, shortcuts such as undo included, and plain Escape closes it without changing anything. The
 * first test takes a table of kinds through one fixed sequence of keys; the others cover the
 * status text, held keys and loading a document. A field can be opened by its key or by assigning
 * it to the engine, and both ways must behave the same afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/engine/engine.h"
#include "tests/builders.h"
#include "tests/engine_builders.h"

namespace brindlet {
namespace {

using test::docWith;
using test::hit;
using test::Notices;
using test::press;

// One row for each kind, with the notices that differ between them.
struct Kind {
  const char* kind;
  std::function<void(EditorEngine&)> open;
  const char* typed;  // a key that types into the field and leaves it open
  const char* cancelled;
  const char* help;
};

// The modifier row types nothing, because a fret key would finish that field at once, and it is
// opened by assignment since no key opens it here.
std::vector<Kind> kinds() {
  return {
      {"chord", [](EditorEngine& e) { press(e, "Slash"); }, "Digit3", "Chord cancelled",
       "Chord field: one character per string, Return to commit, Esc to cancel"},
      {"fingering", [](EditorEngine& e) { press(e, "KeyF"); }, "Digit2", "Fingering cancelled",
       "Fingering: 1\u20134 fretting, p i m a c plucking, . skips a note; Return to commit, Esc to cancel"},
      {"count", [](EditorEngine& e) { press(e, "Ctrl+KeyR"); }, "Digit3", "Repeat cancelled",
       "Repeat count: type a number, Return to confirm, Esc to cancel"},
      {"modifier", [](EditorEngine& e) { e.field = ModifierField{"A"}; }, "", "String modifier unchanged",
       "Hold the modifiers for the A string and press any fret key, or Esc"},
  };
}

TEST(Fields, EveryKindTakesEveryKeyAndEscCancelsIt) {
  for (const Kind& k : kinds()) {
    // The whole note before the cursor is needed: the fingering field refuses to open without a
    // note, and the repeat needs a bar to stand on.
    const TabDocument doc = docWith({hit(1)});
    EditorEngine e(test::startingWith(doc));
    e.cursor = 1;
    k.open(e);
    ASSERT_TRUE(e.field) << k.kind;
    ASSERT_STREQ(fieldKind(*e.field), k.kind);
    press(e, k.typed);
    // Kept for comparison after the refused keys, which must not alter what was typed.
    const std::string text = fieldText(*e.field);

    // Even keys that no field uses, such as F5 and Meta+K, are claimed while a field is open.
    for (const char* key : {"KeyQ", "F5", "ShiftLeft", "ControlRight", "Ctrl+KeyZ", "Meta+KeyK"}) {
      EXPECT_TRUE(e.claims(test::stroke(key))) << k.kind << " " << key;
    }
    // Bare modifiers and Caps Lock say nothing; the Caps Lock state still
    // comes with the stroke.
    EXPECT_EQ(press(e, "ShiftLeft AltRight Shift+ControlLeft CapsLock"), Notices{}) << k.kind;
    // From here on each stroke carries Caps+. Without it the upper octave would switch off again
    // and add a notice of its own to the lists below.
    EXPECT_EQ(press(e, "Caps+CapsLock"), Notices{"Upper octave on"}) << k.kind;
    EXPECT_TRUE(e.upperOctave);
    // Shift makes Escape a different key, so it gets the help text; Caps Lock alone does not, as
    // the cancelling stroke further down shows.
    EXPECT_EQ(press(e, "Caps+Shift+Escape"), Notices{k.help}) << k.kind;
    // Undo is not passed on to the editor: the field answers with its help text and stays open.
    EXPECT_EQ(press(e, "Caps+Ctrl+KeyZ"), Notices{k.help}) << k.kind;
    ASSERT_TRUE(e.field) << k.kind;
    EXPECT_EQ(fieldText(*e.field), text) << k.kind;

    EXPECT_EQ(press(e, "Caps+Escape"), Notices{k.cancelled}) << k.kind;
    EXPECT_FALSE(e.field) << k.kind;
    // Cancelling leaves no trace in the document, the undo stack, the pending effects or the
    // stored string modifiers.
    EXPECT_EQ(e.doc, doc) << k.kind;
    EXPECT_TRUE(e.undoStack.empty()) << k.kind;
    EXPECT_FALSE(e.dirty) << k.kind;
    EXPECT_TRUE(e.effects.empty()) << k.kind;
    EXPECT_TRUE(e.modifierOverrides.empty()) << k.kind;
    // Closed: Esc is the editor's again, and clears nothing.
    EXPECT_EQ(press(e, "Caps+Escape"), Notices{}) << k.kind;
  }
}

TEST(Fields, StatusShowsTheOpenFieldsText) {
  // Two notes are enough for the fingering typed below, where 2 falls on the lower one and i,
  // after a skip, on the upper.
  EditorEngine e(test::startingWith(docWith({test::entry(1, {test::note(0, 3), test::note(1, 5)})})));
  e.cursor = 1;
  press(e, "Ctrl+KeyR");
  // Nothing has been typed yet; this is the count that Return would use.
  EXPECT_EQ(e.status().field, (FieldStatus{"count", "2"}));
  // The status shows the digits as typed, leading zero included, although the value is 7.
  press(e, "Digit0 Digit7");
  EXPECT_EQ(e.status().field, (FieldStatus{"count", "07"}));
  // Escape has to come first, since an open field would treat Slash as one of its own keys.
  press(e, "Escape Slash Shift+Digit5 KeyX Period Digit7");
  EXPECT_EQ(e.status().field, (FieldStatus{"chord", "\u21e75 x . 7"}));
  press(e, "Escape KeyF Digit2 Period KeyI");
  EXPECT_EQ(e.status().field, (FieldStatus{"fingering", "2 . i"}));
  press(e, "Escape");
  e.field = ModifierField{"B (low)"};
  EXPECT_EQ(e.status().field, (FieldStatus{"modifier", "B (low) string: hold modifiers, press a fret key"}));
}

// Repeated strokes from a held key are dropped for characters and for Return but let through for
// Backspace.
TEST(Fields, HeldKeysRepeatOnlyForRepeatableActions) {
  EditorEngine e(test::startingWith(docWith({hit(1)})));
  e.cursor = 1;
  // The repeated 2 is dropped without using up a string, so the 3 lands on the second one.
  press(e, "Slash Digit1 Repeat+Digit2 Digit3 Digit4 Digit5");
  EXPECT_EQ(fieldText(*e.field), "1 3 4 5");
  // A held Backspace keeps deleting.
  EXPECT_EQ(press(e, "Backspace Repeat+Backspace Repeat+Backspace Repeat+Backspace Repeat+Backspace"),
            Notices{"Chord field is empty"});
  // A held Return is dropped: it neither commits nor refuses.
  EXPECT_EQ(press(e, "Repeat+Enter"), Notices{});
  EXPECT_TRUE(e.field);
}

// A field belongs to the document it was opened on, so loading another one closes it and drops its
// text.
TEST(Fields, LoadClosesAnOpenField) {
  EditorEngine e(test::startingWith(docWith({hit(1)})));
  press(e, "Slash Digit1");
  e.load(docWith({hit(2)}));
  EXPECT_FALSE(e.field);
  // The 3 enters a note now, which raises the count from 1 to 2; in a field still open it would
  // only have been typed.
  EXPECT_EQ(press(e, "Digit3"), Notices{});
  EXPECT_EQ(e.entryCount(), 2);
}

}  // namespace
}  // namespace brindlet
