#include "editor/engine/engine_json.h"

#include <gtest/gtest.h>

namespace brindlet {
namespace {

template <class Write>
std::string compact(Write write) {
  std::string out;
  JsonWriter w(out, 0);
  write(w);
  return out;
}

TEST(EngineJson, StatusMembersInOrder) {
  EXPECT_EQ(compact([](JsonWriter& w) { writeStatusJson(w, StatusRecord{}); }),
            R"({"duration":4,"upperOctave":false,"triplet":false,"tuplet":null,"palmMute":false,)"
            R"("letRing":false,"insertMode":false,"stackPending":false,"field":null,"selection":null,)"
            R"("metronome":false,"countIn":false,"pendingSection":null,"dirty":false})");
  StatusRecord s;
  s.tuplet = 7;
  s.field = FieldStatus{"chord", "\u21e75 x"};
  s.selection = EntryRange{2, 5};
  s.pendingSection = "Bridge \"B\"";
  EXPECT_EQ(
      compact([&s](JsonWriter& w) { writeStatusJson(w, s); }),
      R"({"duration":4,"upperOctave":false,"triplet":false,"tuplet":7,"palmMute":false,)"
      R"("letRing":false,"insertMode":false,"stackPending":false,"field":{"kind":"chord","text":"⇧5 x"},)"
      R"("selection":[2,5],"metronome":false,"countIn":false,"pendingSection":"Bridge \"B\"","dirty":false})");
}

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
    EXPECT_EQ(effectTypeRow(effect.type).type, effect.type);
    EXPECT_EQ(compact([&](JsonWriter& w) { writeEffectJson(w, effect); }), json);
  }
}

TEST(EngineJson, AudioStateAndNotices) {
  EXPECT_EQ(compact([](JsonWriter& w) { writeAudioStateJson(w, std::nullopt); }), "null");
  const AudioState a{"C:\\songs\\a.mp3", 182.25, 10, std::nullopt, 70};
  EXPECT_EQ(compact([&a](JsonWriter& w) { writeAudioStateJson(w, a); }),
            R"({"path":"C:\\songs\\a.mp3","duration":182.25,"loopStart":10,"loopEnd":null,"speed":70})");
  EXPECT_EQ(compact([](JsonWriter& w) {
              writeNoticesJson(w, {"Repeat \u00d72", "Looping 0:10.0\u20130:12.0"});
            }),
            R"(["Repeat ×2","Looping 0:10.0–0:12.0"])");
}

}  // namespace
}  // namespace brindlet
