/*
 * Checks how an open input field describes itself: each field in the table is built by hand and
 * given to fieldKind and fieldText, and single fingering characters go to fingerChar. No engine
 * runs and no keys are pressed, so a failure points at the text functions alone.
 */
#include "editor/input_field.h"

#include <gtest/gtest.h>

namespace brindlet {
namespace {

ChordChar fret(const char* code, bool flip = false) { return {ChordChar::Kind::fret, code, flip}; }
ChordChar mute() { return {ChordChar::Kind::mute, "", false}; }
ChordChar skip() { return {ChordChar::Kind::skip, "", false}; }

TEST(InputField, KindAndStatusTextOfEachField) {
  struct Case {
    InputField field;
    const char* kind;
    const char* text;
  };
  // The count cases differ in their text member: while it is empty the number after it is shown (2
  // or 5), but "0" is shown as it stands instead of the 2.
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
  EXPECT_EQ(fingerChar({}), ".");
}

}  // namespace
}  // namespace brindlet
