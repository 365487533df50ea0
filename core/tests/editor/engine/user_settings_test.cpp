/*
 * Follows string modifier overrides from settings text into the engine and back out to text. The
 * text is first parsed into a settings object that keeps the members it has no use for; the
 * overrides are then read from that object and handed to the engine through its options. Writing
 * goes the other way: it takes the same object plus the current overrides and returns indented
 * JSON. A caller has to hold on to the parsed object until then, since the other members of the
 * file live there.
 */
#include "editor/engine/user_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/engine/engine.h"
#include "editor/keys/keymap_json.h"
#include "tests/engine_builders.h"

namespace brindlet {
namespace {

// Indent 0 puts the JSON on one line, so a whole override map, member order included, can be
// compared with one raw string.
std::string compact(const StringModifiers& m) {
  std::string out;
  JsonWriter w(out, 0);
  writeStringModifiersJson(w, m);
  return out;
}

TEST(UserSettings, DamagedFilesCountAsEmpty) {
  for (const std::optional<std::string_view> text :
       {std::optional<std::string_view>{}, std::optional<std::string_view>{""},
        std::optional<std::string_view>{"null"}, std::optional<std::string_view>{"[1,2]"},
        std::optional<std::string_view>{"5"}, std::optional<std::string_view>{"\"text\""},
        std::optional<std::string_view>{"{\"stringModifiers\":"},
        std::optional<std::string_view>{"not json"}}) {
    const UserSettings s = readUserSettings(text);
    EXPECT_EQ(s.object, Json::object()) << text.value_or("(none)");
    // Having no overrides is nullopt here, not an empty map.
    EXPECT_EQ(settingsOverrides(s), std::nullopt);
    // The first save writes a file that holds only the string modifiers.
    EXPECT_EQ(writeUserSettings(s, {}), "{\n  \"stringModifiers\": {}\n}");
  }
}

TEST(UserSettings, OtherMembersSurviveAWriteInTheirOrder) {
  const UserSettings s =
      readUserSettings(R"({"zoom":1.5,"stringModifiers":{"Bass EADG":{"none":"A"}},"a":[true,null]})");
  ASSERT_TRUE(settingsOverrides(s));
  EXPECT_EQ(compact(*settingsOverrides(s)), R"({"Bass EADG":{"none":"A"}})");
  const StringModifiers overrides{{"Guitar 6", ModifierMap{{"Shift", "e"}, {"none", "E"}}}};
  // The given overrides replace the member as a whole: Bass EADG disappears, while the member
  // keeps its place between zoom and a.
  EXPECT_EQ(writeUserSettings(s, overrides),
            "{\n"
            "  \"zoom\": 1.5,\n"
            "  \"stringModifiers\": {\n"
            "    \"Guitar 6\": {\n"
            "      \"Shift\": \"e\",\n"
            "      \"none\": \"E\"\n"
            "    }\n"
            "  },\n"
            "  \"a\": [\n"
            "    true,\n"
            "    null\n"
            "  ]\n"
            "}");
  // Without the member it comes last.
  EXPECT_EQ(writeUserSettings(readUserSettings(R"({"theme":"dark"})"), {}),
            "{\n  \"theme\": \"dark\",\n  \"stringModifiers\": {}\n}");
}

TEST(UserSettings, OnlyWellFormedOverridesReachTheEngine) {
  // A family that is no map, or holds no combination mapped to a text, plays
  // on the built-in map: the first fret key must still find its string.
  for (const char* text : {R"({"stringModifiers":"E"})", R"({"stringModifiers":{"Bass EADG":null}})",
                           R"({"stringModifiers":{"Bass EADG":"none"}})",
                           R"({"stringModifiers":{"Bass EADG":{"none":7,"Shift":["A"]}}})",
                           R"({"stringModifiers":{"Bass EADG":{"Hyper":"E","0":"A"}}})"}) {
    EditorOptions options;
    options.modifierOverrides = settingsOverrides(readUserSettings(text));
    EditorEngine e(std::move(options));
    EXPECT_EQ(test::press(e, "Digit3 Shift+Digit5"), test::Notices{}) << text;
    ASSERT_EQ(e.entryCount(), 2) << text;
    // The built-in map sends a plain key to string 0 and Shift to string 1, so these two checks
    // show that the damaged family was passed over.
    EXPECT_EQ(e.entries()[0].notes[0].string, 0) << text;
    EXPECT_EQ(e.entries()[1].notes[0].string, 1) << text;
    EXPECT_TRUE(e.modifierOverrides.empty()) << text;
  }
  // The well-formed members of a family are kept, and only they.
  const std::optional<StringModifiers> mixed = settingsOverrides(
      readUserSettings(R"({"stringModifiers":{"Bass EADG":{"Alt":"E","none":false,"Ctrl":"A"}}})"));
  ASSERT_TRUE(mixed);
  EXPECT_EQ(compact(*mixed), R"({"Bass EADG":{"Alt":"E","Ctrl":"A"}})");
}

TEST(UserSettings, AFieldChangeWrittenBack) {
  const UserSettings s = readUserSettings(R"({"extra":{"keep":1}})");
  EditorOptions options;
  options.modifierOverrides = settingsOverrides(s);
  EditorEngine e(std::move(options));
  e.field = ModifierField{"A"};
  // With the field for A open, Ctrl+Digit3 is taken as A's new combination instead of a note. Ctrl
  // belonged to D in the built-in map, so the two strings swap: A gets Ctrl and D gets A's old
  // Shift.
  test::press(e, "Ctrl+Digit3");
  ASSERT_EQ(e.takeEffects(), std::vector<Effect>{Effect::of(EffectType::saveSettings)});
  // The saved family lists its four strings, unchanged ones too, because an override stands in for
  // the whole built-in map.
  EXPECT_EQ(writeUserSettings(s, e.modifierOverrides),
            "{\n"
            "  \"extra\": {\n"
            "    \"keep\": 1\n"
            "  },\n"
            "  \"stringModifiers\": {\n"
            "    \"Bass EADG\": {\n"
            "      \"none\": \"E\",\n"
            "      \"Ctrl\": \"A\",\n"
            "      \"Alt\": \"G\",\n"
            "      \"Shift\": \"D\"\n"
            "    }\n"
            "  }\n"
            "}");
}

}  // namespace
}  // namespace brindlet
