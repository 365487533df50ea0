/*
 * Checks the JSON form of the key map in both directions. The whole table is only written, key
 * strokes are only read, and string modifiers go both ways, so their tests read a text and compare
 * what is written back. Input of the wrong shape is dropped or given a default instead of being
 * reported.
 */
#include "editor/keys/keymap_json.h"

#include <gtest/gtest.h>

#include "tests/json_builders.h"

namespace brindlet {
namespace {

using test::parsed;

TEST(KeymapJson, TheWholeTableForThePage) {
  std::string out;
  JsonWriter w(out, 0);
  writeKeyMapJson(w, keymap);
  const Json j = parsed(out);
  ASSERT_TRUE(j.isObject());
  // The parsed object keeps its members in written order, so index 0 proves that this one comes
  // first.
  EXPECT_EQ(j.asObject()[0].first, "generatedFrom");
  EXPECT_EQ(j.find("generatedFrom")->asString(), "KEYMAP.md");
  EXPECT_EQ(j.find("brindlet")->asObject().size(), 13u);
  // Digit1 is fret 1, and Caps Lock makes it 1 + 12 = 13.
  EXPECT_EQ(writeJson(*j.find("brindlet")->find("Digit1"), 0), R"({"normal":1,"caps":13})");
  EXPECT_EQ(writeJson(*j.find("stringModifiers")->find("Bass EADG"), 0),
            R"({"none":"E","Shift":"A","Ctrl":"D","Alt":"G"})");
  const Json& bindings = *j.find("bindings");
  ASSERT_EQ(bindings.size(), 56u);
  // Row 48 holds a single backslash as its key, which JSON has to write as two; the raw string
  // shows the escaped form.
  EXPECT_EQ(
      writeJson(bindings[48], 0),
      R"({"action":"audio.playPause","keys":"\\","code":"Backslash","mod":false,"shift":false,"alt":false})");
}

// The text is in no sorted order, families or members, so a map that sorted its keys would fail
// the comparison.
TEST(KeymapJson, StringModifiersRoundTripInTheirOrder) {
  const std::string text = R"({"Guitar 6":{"Shift":"e","none":"E"},"Bass EADG":{"Alt":"D","Ctrl":"G"}})";
  const StringModifiers m = readStringModifiersJson(parsed(text));
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m.begin()->first, "Guitar 6");
  std::string out;
  JsonWriter w(out, 0);
  writeStringModifiersJson(w, m);
  EXPECT_EQ(out, text);
}

// Filtering works member by member, and a family left with no members is dropped as well.
// Combination names must match exactly: "shift" and "Ctrl+Shift" are refused, "Shift+Ctrl" is
// kept.
TEST(KeymapJson, OnlyWellFormedFamiliesAndMembersAreKept) {
  struct Case {
    const char* text;
    const char* kept;  // what is read, written back compactly
  };
  const std::vector<Case> cases = {
      {"null", "{}"},
      {"[1,2]", "{}"},
      {R"("Bass EADG")", "{}"},
      {"7", "{}"},
      // A family whose map is no object, or holds nothing usable, has no override.
      {R"({"Bass EADG":5,"Guitar 6":{"none":"E","Alt":3}})", R"({"Guitar 6":{"none":"E"}})"},
      {R"({"Bass EADG":null,"Guitar 6":[]})", "{}"},
      {R"({"Bass EADG":{"none":null,"Alt":true}})", "{}"},
      // Members must be combination names; the order of the rest stays.
      {R"({"Bass EADG":{"Alt":"E","Meta":"A","shift":"D","Shift+Ctrl":"G","none":"A"}})",
       R"({"Bass EADG":{"Alt":"E","Shift+Ctrl":"G","none":"A"}})"},
      {R"({"Bass EADG":{"Ctrl+Shift":"E","":"A"},"Guitar 6":{"Shift+Ctrl+Alt":"e"}})",
       R"({"Guitar 6":{"Shift+Ctrl+Alt":"e"}})"},
  };
  for (const Case& c : cases) {
    std::string out;
    JsonWriter w(out, 0);
    writeStringModifiersJson(w, readStringModifiersJson(parsed(c.text)));
    EXPECT_EQ(out, c.kept) << c.text;
  }
}

// Flags follow JavaScript truthiness: 1, "yes" and an empty object count as true, while 0, an
// empty string, null and an absent member count as false. A code that is not a string becomes
// empty.
TEST(KeymapJson, KeyStrokeFlagsDefaultToFalse) {
  const KeyStroke bare = readKeyStrokeJson(parsed(R"({"code":"Digit5"})"));
  EXPECT_EQ(bare.code, "Digit5");
  EXPECT_FALSE(bare.shift || bare.ctrl || bare.alt || bare.meta || bare.capsLock || bare.repeat);

  const KeyStroke all = readKeyStrokeJson(
      parsed(R"({"code":"KeyZ","shift":true,"ctrl":1,"alt":"yes","meta":{},"capsLock":true,"repeat":true})"));
  EXPECT_TRUE(all.shift && all.ctrl && all.alt && all.meta && all.capsLock && all.repeat);

  const KeyStroke falsy =
      readKeyStrokeJson(parsed(R"({"code":7,"shift":0,"ctrl":"","alt":null,"meta":false})"));
  EXPECT_EQ(falsy.code, "");
  EXPECT_FALSE(falsy.shift || falsy.ctrl || falsy.alt || falsy.meta);
}

}  // namespace
}  // namespace brindlet
