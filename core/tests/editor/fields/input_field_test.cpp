/*
 * Tests the field helpers on values built by hand, with no engine involved. They turn a field into
 * its kind name and status text, spread typed fingers over the notes of an entry, and look up
 * plucking keys and modifier labels. Spreading yields two lists with one slot for each note,
 * fretting hand first, or no value if a finger doesn't fit.
 */
#include "editor/fields/input_field.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brindlet {
namespace {

// Holds the key and the Shift flip instead of a fret number, because the fret depends on the
// octave in force when the chord is committed.
ChordChar fret(const char* code, bool flip = false) { return {ChordChar::Kind::fret, code, flip}; }
ChordChar mute() { return {ChordChar::Kind::mute, "", false}; }
ChordChar skip() { return {ChordChar::Kind::skip, "", false}; }

// The status text shows what was typed, so a flipped fret appears as an arrow before its key and
// not as the fret it will become.
TEST(InputField, KindAndStatusTextOfEachField) {
  struct Case {
    InputField field;
    const char* kind;
    const char* text;
  };
  // A count field shows its starting count only while no digit has been typed: an empty text gives
  // 2, but a typed 0 is shown as 0.
  const std::vector<Case> cases = {
      {ChordField{}, "chord", ""},
      {ChordField{{fret("Digit5", true), mute(), skip(), fret("Digit7")}}, "chord", "\u21e75 x . 7"},
      {ChordField{{fret("Backquote"), fret("Minus", true), fret("Equal"), fret("Digit0")}}, "chord",
       "` \u21e7- = 0"},
      {FingeringField{0, {{FingeringChar::Kind::lf, 2, 0}, {}, {FingeringChar::Kind::rf, 0, 'i'}}},
       "fingering", "2 . i"},
      {FingeringField{3, {}}, "fingering", ""},
      {CountField{{0, 1}, "", 2, false}, "count", "2"},
      {CountField{{0, 1}, "0", 2, false}, "count", "0"},
      {CountField{{0, 1}, "", 5, true}, "count", "5"},
      {ModifierField{"B (low)"}, "modifier", "B (low) string: hold modifiers, press a fret key"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(fieldKind(c.field), c.kind);
    EXPECT_EQ(fieldText(c.field), c.text) << c.kind;
  }
}

TEST(InputField, FingerChar) {
  EXPECT_EQ(fingerChar({FingeringChar::Kind::lf, 4, 0}), "4");
  EXPECT_EQ(fingerChar({FingeringChar::Kind::rf, 0, 'c'}), "c");
  // A default-made character is a skip, which other tables here rely on when they write {}.
  EXPECT_EQ(fingerChar({}), ".");
}

// A finger takes the note after the last one its own hand used, moved up by the skips typed just
// before it.
TEST(InputField, AssignFingersFillsEachHandFromTheLowestNote) {
  const FingeringChar skip{};
  const auto lf = [](int f) { return FingeringChar{FingeringChar::Kind::lf, f, 0}; };
  const auto rf = [](char c) { return FingeringChar{FingeringChar::Kind::rf, 0, c}; };
  struct Case {
    std::vector<FingeringChar> chars;
    int notes;
    // No value means that some finger would land past the last note, and then none is assigned.
    std::optional<FingerLists> fingers;
  };
  // On three notes, 1 . m a puts 1 on note 0, m on note 1 because of the skip, and a on note 2. In
  // . . p 4 the skips are spent on p at note 2, so 4 still starts at note 0. With only two notes
  // that same p has no place and the result is empty. No characters at all is a valid input and
  // gives blank slots.
  const std::vector<Case> cases = {
      {{}, 2, FingerLists{{{}, {}}, {{}, {}}}},
      {{lf(1), lf(2)}, 2, FingerLists{{1, 2}, {{}, {}}}},
      {{lf(1), lf(2), lf(3)}, 2, std::nullopt},
      {{skip, lf(2)}, 2, FingerLists{{{}, 2}, {{}, {}}}},
      {{lf(1), rf('i')}, 2, FingerLists{{1, {}}, {'i', {}}}},
      // A skip moves the next finger of either hand, then counts no more.
      {{lf(1), skip, rf('m'), rf('a')}, 3, FingerLists{{1, {}, {}}, {{}, 'm', 'a'}}},
      {{skip, skip, rf('p'), lf(4)}, 3, FingerLists{{4, {}, {}}, {{}, {}, 'p'}}},
      {{skip, skip, rf('p')}, 2, std::nullopt},
      {{lf(3), skip, skip}, 1, FingerLists{{3}, {{}}}},
      {{rf('c')}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    // Rebuilds the characters as text, so that a failing row can be recognised in the message.
    std::string typed;
    for (const FingeringChar& f : c.chars) typed += fingerChar(f) + " ";
    EXPECT_EQ(assignFingers(c.chars, c.notes), c.fingers) << typed << "on " << c.notes;
  }
}

TEST(InputField, PluckKeysAndModifierLabels) {
  EXPECT_EQ(pluckLetter("KeyP"), 'p');
  EXPECT_EQ(pluckLetter("KeyI"), 'i');
  EXPECT_EQ(pluckLetter("KeyM"), 'm');
  EXPECT_EQ(pluckLetter("KeyA"), 'a');
  EXPECT_EQ(pluckLetter("KeyC"), 'c');
  // Only the exact key code counts: a longer code, a lower-case letter or the bare letter gives 0.
  for (const char* code : {"KeyB", "KeyPP", "Keyp", "Digit1", "P", ""})
    EXPECT_EQ(pluckLetter(code), 0) << code;
  // Only the stored word for no modifier is reworded; a combination is passed through as it is.
  EXPECT_EQ(modifierLabel("none"), "no modifier");
  EXPECT_EQ(modifierLabel("Shift+Ctrl"), "Shift+Ctrl");
}

}  // namespace
}  // namespace brindlet
