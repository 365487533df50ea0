/*
 * Pins down the JSON that the engine exchanges: the exact text written for status, effects, audio
 * state and notices, and the reading of editor options and editing state. Written output is
 * compared as whole strings, so member order, nulls and escapes all count. The readers return
 * either a value or an error text, and the tests check that success before they look inside.
 */
#include "editor/engine/engine_json.h"

#include "document/doc_json.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/json_builders.h"

namespace brindlet {
namespace {

// A template so that each test can pass its own lambda. The writer appends to out, which therefore
// has to be declared first; indent 0 keeps the text on one line, as the expected strings need.
template <class Write>
std::string compact(Write write) {
  std::string out;
  JsonWriter w(out, 0);
  write(w);
  return out;
}

// Unset optional members are written as null rather than left out, so the list of members is the
// same in every status.
TEST(EngineJson, StatusMembersInOrder) {
  EXPECT_EQ(compact([](JsonWriter& w) { writeStatusJson(w, StatusRecord{}); }),
            R"({"duration":4,"upperOctave":false,"triplet":false,"tuplet":null,"palmMute":false,)"
            R"("letRing":false,"insertMode":false,"stackPending":false,"field":null,"selection":null,)"
            R"("metronome":false,"countIn":false,"pendingSection":null,"dirty":false})");
  StatusRecord s;
  s.tuplet = 7;
  // The escape takes exactly four hex digits, so this is the character U+21E7 followed by "5 x".
  // It is written as plain UTF-8, while the quotes in the section label below get backslashes.
  s.field = FieldStatus{"chord", "\u21e75 x"};
  s.selection = EntryRange{2, 5};
  s.pendingSection = "Bridge \"B\"";
  EXPECT_EQ(
      compact([&s](JsonWriter& w) { writeStatusJson(w, s); }),
      R"({"duration":4,"upperOctave":false,"triplet":false,"tuplet":7,"palmMute":false,)"
      R"("letRing":false,"insertMode":false,"stackPending":false,"field":{"kind":"chord","text":"⇧5 x"},)"
      R"("selection":[2,5],"metronome":false,"countIn":false,"pendingSection":"Bridge \"B\"","dirty":false})");
}

// An effect with data adds one member after its type, named to suit it: fromEntry, as, from or to.
// The others write their type alone. False and 0 are data too and must not be dropped, as
// save(false) and audioSeek(0) show.
TEST(EngineJson, EveryEffectTypeWithItsData) {
  const std::vector<std::pair<Effect, const char*>> cases = {
      {Effect::of(EffectType::palette), R"({"type":"palette"})"},
      {Effect::togglePlay(12), R"({"type":"togglePlay","fromEntry":12})"},
      {Effect::of(EffectType::print), R"({"type":"print"})"},
      {Effect::save(false), R"({"type":"save","as":false})"},
      {Effect::save(true), R"({"type":"save","as":true})"},
      {Effect::of(EffectType::open), R"({"type":"open"})"},
      {Effect::of(EffectType::newDocument), R"({"type":"new"})"},
      {Effect::of(EffectType::loadAudio), R"({"type":"loadAudio"})"},
      {Effect::audioPlay(10.5), R"({"type":"audioPlay","from":10.5})"},
      {Effect::of(EffectType::audioPause), R"({"type":"audioPause"})"},
      {Effect::audioSeek(0), R"({"type":"audioSeek","to":0})"},
      {Effect::of(EffectType::reconnectAudio), R"({"type":"reconnectAudio"})"},
      {Effect::of(EffectType::exportGp), R"({"type":"exportGp"})"},
      {Effect::of(EffectType::exportText), R"({"type":"exportText"})"},
      {Effect::of(EffectType::help), R"({"type":"help"})"},
      {Effect::of(EffectType::saveSettings), R"({"type":"saveSettings"})"},
  };
  for (const auto& [effect, json] : cases) {
    // A lookup that lands on another type's row fails here, apart from any difference in the JSON.
    EXPECT_EQ(effectTypeRow(effect.type).type, effect.type);
    EXPECT_EQ(compact([&](JsonWriter& w) { writeEffectJson(w, effect); }), json);
  }
}

TEST(EngineJson, AudioStateAndNotices) {
  EXPECT_EQ(compact([](JsonWriter& w) { writeAudioStateJson(w, std::nullopt); }), "null");
  // The path holds single backslashes, which JSON doubles. A loop start without an end is a valid
  // state and gives a null loopEnd.
  const AudioState a{"C:\\songs\\a.mp3", 182.25, 10, std::nullopt, 70};
  EXPECT_EQ(compact([&a](JsonWriter& w) { writeAudioStateJson(w, a); }),
            R"({"path":"C:\\songs\\a.mp3","duration":182.25,"loopStart":10,"loopEnd":null,"speed":70})");
  EXPECT_EQ(compact([](JsonWriter& w) {
              writeNoticesJson(w, {"Repeat \u00d72", "Looping 0:10.0\u20130:12.0"});
            }),
            R"(["Repeat ×2","Looping 0:10.0–0:12.0"])");
}

using test::parsed;

// A null member counts as absent: the platform falls back to "linux" and no document is set.
TEST(EngineJson, EditorOptionsTakeThePlatformOverridesAndDocument) {
  Expected<EditorOptions> none = readEditorOptionsJson(parsed(R"({"platform":null,"doc":null})"));
  ASSERT_TRUE(none) << none.error();
  EXPECT_EQ(none->platform, "linux");
  EXPECT_FALSE(none->doc || none->modifierOverrides);

  // The document is embedded as its own writer makes it, so this also checks that a new document
  // survives being written and read back.
  const std::string text = R"({"platform":"mac","modifierOverrides":{"Bass EADG":{"none":"G"}},"doc":)" +
                           documentJsonText(newDocument()) + "}";
  Expected<EditorOptions> all = readEditorOptionsJson(parsed(text.c_str()));
  ASSERT_TRUE(all) << all.error();
  EXPECT_EQ(all->platform, "mac");
  EXPECT_EQ(all->doc, newDocument());
  ASSERT_TRUE(all->modifierOverrides);
  EXPECT_TRUE(all->modifierOverrides->has("Bass EADG"));

  // Each refusal is just the start of the message. The last one comes from reading the nested
  // document, and its wording after "document: " is left open.
  const std::pair<std::string, std::string> refusals[] = {
      {"[]", "engine options: not an object"},
      {R"({"platform":"amiga"})", R"(engine options: platform is "mac", "windows" or "linux")"},
      {R"({"platform":1})", R"(engine options: platform is "mac", "windows" or "linux")"},
      {R"({"doc":{"tracks":[]}})", "document: "},
  };
  for (const auto& [text, refusal] : refusals) {
    Expected<EditorOptions> read = readEditorOptionsJson(parsed(text.c_str()));
    ASSERT_FALSE(read) << text;
    // With position 0, rfind can match only at the very start, which makes this a starts-with
    // test.
    EXPECT_EQ(read.error().rfind(refusal, 0), 0u) << read.error();
  }
}

// Each member is optional, so a caller can tell a member that was false from one that was not
// given. The unknown member "x" is ignored rather than refused.
TEST(EngineJson, EditingStateTakesTheMembersGivenOnly) {
  Expected<EditingState> all = readEditingStateJson(parsed(
      R"({"cursor":7,"duration":16,"metronome":true,"countIn":false,"triplet":false,"tuplet":6,"dirty":true,"x":1})"));
  ASSERT_TRUE(all) << all.error();
  EXPECT_EQ(all->cursor, 7);
  EXPECT_EQ(all->duration, 16);
  EXPECT_EQ(all->metronome, true);
  EXPECT_EQ(all->countIn, false);
  EXPECT_EQ(all->triplet, false);
  // Two levels of optional: the outer one says whether the member was given, the inner one whether
  // there is a tuplet mode. A null therefore sets the outer and leaves the inner empty, while a
  // missing member leaves both empty.
  EXPECT_EQ(all->tuplet, std::optional<std::optional<int>>(6));
  EXPECT_EQ(all->dirty, true);

  Expected<EditingState> some = readEditingStateJson(parsed(R"({"tuplet":null,"cursor":1e12})"));
  ASSERT_TRUE(some) << some.error();
  EXPECT_EQ(some->tuplet, std::optional<std::optional<int>>(std::optional<int>()))
      << "null is no tuplet mode, written";
  EXPECT_EQ(some->cursor, std::numeric_limits<int>::max()) << "held within an int; the engine clamps it";
  EXPECT_FALSE(some->duration || some->metronome || some->countIn || some->triplet || some->dirty);

  // An empty object is valid and sets nothing, unlike the array and the null refused in the next
  // test.
  Expected<EditingState> none = readEditingStateJson(parsed("{}"));
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->cursor || none->tuplet);
}

// Values are not converted: "2" is no number, 2.5 is not rounded and 1 is not true. Null is
// refused for cursor and dirty, though tuplet takes it. The whole message is compared here, and
// for a bad member it starts with that member's name.
TEST(EngineJson, EditingStateRefusesAMemberOfTheWrongType) {
  const std::pair<const char*, const char*> cases[] = {
      {"[]", "editing state: not an object"},
      {"null", "editing state: not an object"},
      {R"({"cursor":null})", "cursor: not a whole number"},
      {R"({"cursor":"2"})", "cursor: not a whole number"},
      {R"({"duration":2.5})", "duration: not a whole number"},
      {R"({"tuplet":"5"})", "tuplet: not a whole number"},
      {R"({"metronome":1})", "metronome: not true or false"},
      {R"({"dirty":null})", "dirty: not true or false"},
  };
  for (const auto& [text, refusal] : cases) {
    Expected<EditingState> read = readEditingStateJson(parsed(text));
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error(), refusal);
  }
}

}  // namespace
}  // namespace brindlet
