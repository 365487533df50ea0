#include "editor/engine/engine.h"

#include <gtest/gtest.h>

#include "document/presets.h"
#include "tests/builders.h"
#include "tests/engine_builders.h"

namespace brindlet {
namespace {

using test::docWith;
using test::entry;
using test::hit;
using test::note;
using test::rest;

TEST(EditorEngine, ConstructedWithoutOptions) {
  EditorEngine e;
  EXPECT_EQ(e.doc, newDocument());
  EXPECT_EQ(e.track().tuning.name, "Bass EADG");
  EXPECT_EQ(e.cursor, 0);
  EXPECT_EQ(e.anchor, std::nullopt);
  EXPECT_EQ(e.duration, 4);
  EXPECT_FALSE(e.upperOctave || e.triplet || e.palmMute || e.letRing || e.insertMode || e.stackPending ||
               e.metronome || e.countIn || e.dirty || e.audioPlaying);
  EXPECT_EQ(e.tuplet, std::nullopt);
  EXPECT_FALSE(e.field || e.clipboard || e.pendingSection || e.pendingChange || e.audio);
  EXPECT_TRUE(e.modifierOverrides.empty());
  EXPECT_TRUE(e.undoStack.empty() && e.redoStack.empty() && e.notices.empty() && e.effects.empty());
  EXPECT_EQ(e.keymap.bindings, keymap.bindings);
  EXPECT_EQ(e.clock(), 0);
  EXPECT_EQ(e.status(), StatusRecord{});
}

TEST(EditorEngine, ConstructedFromOptions) {
  const TabDocument start = docWith({hit(4), hit(4), rest(2)});
  StringModifiers overrides;
  overrides.set("Bass EADG", ModifierMap{{"none", "G"}});
  double position = 12.5;

  EditorOptions options;
  options.platform = "mac";
  options.audioClock = [&position] { return position; };
  options.modifierOverrides = overrides;
  options.doc = start;
  EditorEngine e(std::move(options));

  EXPECT_EQ(e.doc, start);
  EXPECT_EQ(e.cursor, 0) << "a starting document puts the cursor at its start";
  EXPECT_EQ(e.platform, "mac");
  EXPECT_EQ(e.modifierOverrides, overrides);
  EXPECT_EQ(e.clock(), 12.5);
  position = 3;
  EXPECT_EQ(e.clock(), 3) << "the clock is read on every call";

  // The engine's document is its own: editing it leaves the caller's alone.
  e.commit([&e] { e.entries().mut(0).notes[0].fret = 9; });
  EXPECT_EQ(start.tracks[0].entries[0].notes[0].fret, 0);
}

TEST(EditorEngine, LoadResetsTheEditingStateAndKeepsTheRest) {
  EditorEngine e;
  e.commit([&e] { e.entries().push_back(hit(4)); });
  e.undo();
  e.commit([&e] { e.entries().push_back(hit(8)); });
  e.cursor = 1;
  e.anchor = 0;
  e.field = ChordField{};
  e.stackPending = true;
  e.pendingSection = test::section("Verse");
  e.pendingChange = BarChange{std::nullopt, std::nullopt, 90};
  e.audio = AudioState{"/songs/a.mp3", 30, 1, 2, 80};
  e.audioPlaying = true;
  e.duration = 16;
  e.palmMute = true;
  e.upperOctave = true;
  e.triplet = true;
  e.metronome = true;
  e.clipboard = std::vector<TabEntry>{hit(2)};
  e.modifierOverrides.set("Guitar 6", ModifierMap{{"none", "e"}});
  e.notice("kept");
  e.effect(Effect::of(EffectType::help));

  std::vector<TabEntry> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(hit(8));
  const TabDocument next = docWith(ten);
  e.load(next);

  EXPECT_EQ(e.doc, next);
  EXPECT_EQ(e.cursor, 10);
  EXPECT_EQ(e.anchor, std::nullopt);
  EXPECT_FALSE(e.field || e.stackPending || e.pendingSection || e.pendingChange || e.audio || e.audioPlaying);
  EXPECT_TRUE(e.undoStack.empty());
  EXPECT_TRUE(e.redoStack.empty());
  EXPECT_FALSE(e.dirty);
  // Kept: note length, modes, switches, clipboard, overrides, notices, effects.
  EXPECT_EQ(e.duration, 16);
  EXPECT_TRUE(e.palmMute && e.upperOctave && e.triplet && e.metronome);
  EXPECT_EQ(e.clipboard, std::vector<TabEntry>{hit(2)});
  EXPECT_TRUE(e.modifierOverrides.has("Guitar 6"));
  EXPECT_EQ(e.notices, std::vector<std::string>{"kept"});
  EXPECT_EQ(e.effects.size(), 1u);
}

TEST(EditorEngine, MarkSavedClearsDirtyAndKeepsTheHistory) {
  EditorEngine e;
  e.commit([&e] { e.entries().push_back(hit(4)); });
  ASSERT_TRUE(e.dirty);
  e.markSaved();
  EXPECT_FALSE(e.dirty);
  EXPECT_EQ(e.undoStack.size(), 1u);
  e.undo();
  EXPECT_TRUE(e.entries().empty()) << "a saved document can still be undone";
}

TEST(EditorEngine, SelectionIsTheHalfOpenRangeBetweenAnchorAndCursor) {
  EditorEngine e(test::startingWith(docWith({hit(4), hit(4), hit(4), hit(4)})));
  e.cursor = 3;
  EXPECT_EQ(e.selection(), std::nullopt);
  e.anchor = 3;
  EXPECT_EQ(e.selection(), std::nullopt) << "an anchor on the cursor selects nothing";
  e.anchor = 1;
  EXPECT_EQ(e.selection(), (EntryRange{1, 3}));
  e.anchor = 4;
  EXPECT_EQ(e.selection(), (EntryRange{3, 4}));
}

TEST(EditorEngine, StatusReportsTheFieldsInOrder) {
  EditorEngine e(test::startingWith(docWith({hit(4), hit(4)})));
  e.duration = 8;
  e.tuplet = 5;
  e.letRing = true;
  e.insertMode = true;
  e.countIn = true;
  e.cursor = 2;
  e.anchor = 0;
  e.pendingSection = test::section("Chorus");
  e.field = CountField{{0, 1}, "", 2, false};
  e.dirty = true;

  StatusRecord expected;
  expected.duration = 8;
  expected.tuplet = 5;
  expected.letRing = true;
  expected.insertMode = true;
  expected.field = FieldStatus{"count", "2"};
  expected.selection = EntryRange{0, 2};
  expected.countIn = true;
  expected.pendingSection = "Chorus";
  expected.dirty = true;
  EXPECT_EQ(e.status(), expected);

  std::get<CountField>(*e.field).text = "07";
  EXPECT_EQ(e.status().field, (FieldStatus{"count", "07"}));
  e.field = CountField{{2, 3}, "", 4, true};
  EXPECT_EQ(e.status().field, (FieldStatus{"count", "4"})) << "an edited repeat shows its count";
}

TEST(EditorEngine, TakeEffectsAnswersTheQueueInOrderOnce) {
  EditorEngine e;
  e.effect(Effect::save(true));
  e.effect(Effect::togglePlay(3));
  e.effect(Effect::of(EffectType::palette));
  EXPECT_EQ(e.takeEffects(), (std::vector<Effect>{Effect::save(true), Effect::togglePlay(3),
                                                  Effect::of(EffectType::palette)}));
  EXPECT_TRUE(e.takeEffects().empty());
}

TEST(EditorEngine, EachInputStartsANewNoticeListAndAnsweredListsNeverChange) {
  EditorEngine e;
  const std::vector<std::string> first = e.runInput([&e] {
    e.notice("Palm mute on");
    e.refuse("Nothing to undo");
  });
  EXPECT_EQ(first, (std::vector<std::string>{"Palm mute on", "Nothing to undo"}));

  const std::vector<std::string> second = e.runInput([&e] { e.notice("Let ring on"); });
  EXPECT_EQ(second, std::vector<std::string>{"Let ring on"});
  EXPECT_EQ(first, (std::vector<std::string>{"Palm mute on", "Nothing to undo"}));

  // Calls that are not such inputs neither start a list nor add to it.
  e.load(newDocument());
  e.markSaved();
  e.takeEffects();
  (void)e.status();
  (void)e.selection();
  EXPECT_EQ(e.notices, std::vector<std::string>{"Let ring on"});

  EXPECT_TRUE(e.runInput([] {}).empty());
  EXPECT_EQ(second, std::vector<std::string>{"Let ring on"});
}

TEST(EditorEngine, ModifiersFollowTheTrackTuningFamily) {
  EditorEngine e;
  EXPECT_EQ(e.modifiers(), *keymap.stringModifiers.find("Bass EADG"));

  e.load(newDocument(*presetTuning("bass-drop-d")));
  EXPECT_EQ(e.modifiers(), *keymap.stringModifiers.find("Bass EADG")) << "a family shares one map";

  e.load(newDocument(*presetTuning("guitar-standard")));
  e.modifierOverrides.set("Guitar 6", ModifierMap{{"none", "E"}, {"Shift", "e"}});
  EXPECT_EQ(e.modifiers(), (ModifierMap{{"none", "E"}, {"Shift", "e"}}));

  TuningRecord odd = *presetTuning("bass-eadg");
  odd.family = "Baritone";
  e.load(newDocument(odd));
  EXPECT_TRUE(e.modifiers().empty());
}

TEST(EditorEngine, OnOff) {
  EXPECT_STREQ(EditorEngine::onOff(true), "on");
  EXPECT_STREQ(EditorEngine::onOff(false), "off");
}

}  // namespace
}  // namespace brindlet
