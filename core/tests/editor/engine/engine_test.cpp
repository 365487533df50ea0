/*
 * Drives the editor engine and compares its public members afterwards: how it starts, what loading
 * and saving reset, how status, effects and notices are handed out, when the revision moves, and
 * which saved editing states are taken back. Changes go in through commit, which records an undo
 * step, through runInput, which gathers the notices of one input, or through key presses and
 * palette commands. An engine built without options has an empty track, so tests add entries or
 * start from docWith. Several tests move members off their defaults first, because a reset or an
 * unwanted write would not show otherwise.
 */
#include "editor/engine/engine.h"

#include <gtest/gtest.h>

#include <functional>

#include "document/presets.h"
#include "tests/builders.h"
#include "tests/editor/palette/command_checks.h"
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
  // The left keymap is the engine's member, the right one the table at namespace scope: without
  // options the engine starts with the shared bindings.
  EXPECT_EQ(e.keymap.bindings, keymap.bindings);
  // No audioClock was given, and clock() must still answer, with 0.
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
  // The lambda holds position by reference, so the test can move the time after the engine is
  // built. That is why position is declared before the engine and outlives it.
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
  // hit() builds its note on fret 0, so a 9 here would mean that the engine and the caller write
  // to the same entries.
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
  // load puts the cursor behind the last entry, 10 for ten entries, whereas a document given in
  // the options starts the cursor at 0.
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

// Saving touches the flag and not the history: the one step recorded before it is still there, and
// undoing it empties the track again.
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
  // The two ends are put in order, whichever side the anchor is on. Cursor 3 and anchor 1 give {1,
  // 3}, entries 1 and 2; cursor 3 and anchor 4 give {3, 4}, entry 3 alone.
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
  // The typed text is still empty here, so the status falls back to the field's count, 2. Once
  // there is text it is shown as typed, and 07 keeps its zero.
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
  // The whole record is compared, so the members not set above, such as triplet and palmMute, must
  // still hold their defaults.
  EXPECT_EQ(e.status(), expected);

  std::get<CountField>(*e.field).text = "07";
  EXPECT_EQ(e.status().field, (FieldStatus{"count", "07"}));
  e.field = CountField{{2, 3}, "", 4, true};
  EXPECT_EQ(e.status().field, (FieldStatus{"count", "4"})) << "an edited repeat shows its count";
}

// Taking the effects also empties the queue. Without that, a shell asking twice would save or
// toggle playback twice.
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
  // notice and refuse write to the same list in call order, and runInput answers that list. The
  // answer must be a copy: the next input starts the engine's list afresh, and first is compared
  // again after that.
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

  // An input that says nothing still starts a new list, so it answers an empty one and not the
  // notice left from the input before.
  EXPECT_TRUE(e.runInput([] {}).empty());
  EXPECT_EQ(second, std::vector<std::string>{"Let ring on"});
}

// The map is looked up by the tuning's family, not its name. An override for the family takes the
// place of the keymap's map, and a family found in neither gives an empty map.
TEST(EditorEngine, ModifiersFollowTheTrackTuningFamily) {
  EditorEngine e;
  EXPECT_EQ(e.modifiers(), *keymap.stringModifiers.find("Bass EADG"));

  e.load(newDocument(*presetTuning("bass-drop-d")));
  EXPECT_EQ(e.modifiers(), *keymap.stringModifiers.find("Bass EADG")) << "a family shares one map";

  e.load(newDocument(*presetTuning("guitar-standard")));
  e.modifierOverrides.set("Guitar 6", ModifierMap{{"none", "E"}, {"Shift", "e"}});
  EXPECT_EQ(e.modifiers(), (ModifierMap{{"none", "E"}, {"Shift", "e"}}));

  // Only the family differs from the standard bass tuning, so the empty answer below shows that
  // the rest of the record plays no part in the lookup.
  TuningRecord odd = *presetTuning("bass-eadg");
  odd.family = "Baritone";
  e.load(newDocument(odd));
  EXPECT_TRUE(e.modifiers().empty());
}

TEST(EditorEngine, TheRevisionChangesWithEveryChangeOfTheDocumentOnly) {
  struct Case {
    const char* what;
    std::function<void(EditorEngine&)> input;
    bool changes;
  };
  // The revision may move although the document is equal, as for a recorded step without effect,
  // which costs a needless refresh at most. It must not stay when the document differs, because a
  // refresh would then keep outdated results.
  const Case cases[] = {
      {"a fret key", [](EditorEngine& e) { test::press(e, "Digit3"); }, true},
      {"a recorded step that changes nothing", [](EditorEngine& e) { e.commit([] {}); }, true},
      {"undo", [](EditorEngine& e) { e.undo(); }, true},
      {"redo", [](EditorEngine& e) { e.redo(); }, true},
      {"load", [](EditorEngine& e) { e.load(docWith({hit(4)})); }, true},
      {"a document operation",
       [](EditorEngine& e) {
         e.runCommand("tempo", test::argsOf({{"bpm", "90"}}));
       },
       true},
      {"a refused document operation",
       [](EditorEngine& e) {
         // A tempo of 9 is refused where 90 above is taken, so the same command is seen both
         // moving the revision and leaving it.
         e.runCommand("tempo", test::argsOf({{"bpm", "9"}}));
       },
       false},
      {"an operation that refuses after changing the document",
       [](EditorEngine& e) {
         // The tempo is already written when the operation refuses. The engine has to put the old
         // document back, and since the result equals what was there before, the revision must
         // stand.
         e.docChange([](TabDocument& doc) {
           doc.tempo = 60;
           return EditResult{false, "no", std::nullopt};
         });
       },
       false},
      {"undo with nothing to undo",
       [](EditorEngine& e) {
         // The setup below leaves one step to undo, which must go first for the undo to be
         // refused.
         e.undoStack.clear();
         e.undo();
       },
       false},
      {"a caret key", [](EditorEngine& e) { test::press(e, "ArrowLeft"); }, false},
      {"a selection", [](EditorEngine& e) { test::press(e, "Shift+ArrowLeft"); }, false},
      {"a mode", [](EditorEngine& e) { test::press(e, "KeyM"); }, false},
      {"a note length", [](EditorEngine& e) { test::press(e, "Tab"); }, false},
      {"a dot", [](EditorEngine& e) { test::press(e, "Period"); }, true},
      {"saving", [](EditorEngine& e) { e.markSaved(); }, false},
      {"the metronome", [](EditorEngine& e) { e.runCommand("metronome"); }, false},
      {"a reconnect's editing state", [](EditorEngine& e) { e.restoreEditing(EditingState{.cursor = 0}); },
       false},
  };
  for (const Case& c : cases) {
    EditorEngine e(test::startingWith(docWith({hit(4), hit(4)})));
    e.cursor = 2;
    // Something to undo and something to redo.
    e.commit([&e] { e.entries().push_back(hit(8)); });
    // Two entries, two pushed and one undone: a case starts with three entries, one undo step and
    // one redo step.
    e.commit([&e] { e.entries().push_back(hit(8)); });
    e.undo();
    // Read after the setup, whose commits and undo move the revision themselves. Only a difference
    // is checked below, not by how much it moved.
    const unsigned before = e.revision();
    c.input(e);
    EXPECT_EQ(e.revision() != before, c.changes) << c.what;
  }
}

// The members of EditingState are optional, and an empty one is told apart from a false one: the
// first call leaves the metronome on by not naming it, the second turns it off by giving false.
// The answer is empty on success and holds the refusal otherwise.
TEST(EditorEngine, RestoreEditingWritesTheGivenMembersOnly) {
  EditorEngine e(test::startingWith(docWith({hit(4), hit(4), hit(4)})));
  e.metronome = true;
  EXPECT_EQ(e.restoreEditing(EditingState{.cursor = 2, .duration = 16, .countIn = true, .tuplet = 6}),
            std::nullopt);
  EXPECT_EQ(e.cursor, 2);
  EXPECT_EQ(e.duration, 16);
  EXPECT_TRUE(e.metronome) << "a member left empty is not written";
  EXPECT_TRUE(e.countIn);
  EXPECT_EQ(e.tuplet, 6);
  // Restoring is not an edit, so it leaves the flag alone unless the state names dirty itself, as
  // the next call does.
  EXPECT_FALSE(e.dirty);
  EXPECT_EQ(e.restoreEditing(EditingState{.metronome = false, .dirty = true}), std::nullopt);
  EXPECT_FALSE(e.metronome);
  EXPECT_TRUE(e.dirty);
  EXPECT_EQ(e.cursor, 2);
}

TEST(EditorEngine, RestoreEditingClampsTheCursorAndKeepsTheModesApart) {
  // The tuplet member of the state has two layers: left out, it keeps the mode of 5; given but
  // empty, it ends the mode; given with a number, it sets it. The cursor is clamped and not
  // refused: with three entries, 99 becomes 3 and -2 becomes 0.
  struct Case {
    const char* what;
    EditingState state;
    int cursor;
    bool triplet;
    std::optional<int> tuplet;
  };
  // Each starts at cursor 1 in tuplet mode 5.
  const Case cases[] = {
      {"past the end", {.cursor = 99}, 3, false, 5},
      {"before the start", {.cursor = -2}, 0, false, 5},
      {"triplet mode ends the tuplet mode", {.triplet = true}, 1, true, std::nullopt},
      {"triplet off keeps the tuplet mode", {.triplet = false}, 1, false, 5},
      {"no tuplet mode", {.tuplet = std::optional<int>()}, 1, false, std::nullopt},
      {"triplet on and no tuplet", {.triplet = true, .tuplet = std::optional<int>()}, 1, true, std::nullopt},
  };
  for (const Case& c : cases) {
    EditorEngine e(test::startingWith(docWith({hit(4), hit(4), hit(4)})));
    e.cursor = 1;
    e.tuplet = 5;
    EXPECT_EQ(e.restoreEditing(c.state), std::nullopt) << c.what;
    EXPECT_EQ(e.cursor, c.cursor) << c.what;
    EXPECT_EQ(e.triplet, c.triplet) << c.what;
    EXPECT_EQ(e.tuplet, c.tuplet) << c.what;
  }
  // The opposite direction of the table above: the engine starts in triplet mode, and the tuplet
  // given must end it.
  EditorEngine e;
  e.triplet = true;
  EXPECT_EQ(e.restoreEditing(EditingState{.tuplet = 7}), std::nullopt);
  EXPECT_FALSE(e.triplet) << "a tuplet mode ends triplet mode";
  EXPECT_EQ(e.tuplet, 7);
}

// The state has to be checked in full before the first write. Writing member by member would leave
// the cursor at 0 or the metronome on when a later check refuses.
TEST(EditorEngine, RestoreEditingRefusesABadValueAndWritesNothing) {
  struct Case {
    EditingState state;
    const char* refusal;
  };
  // The last state clashes with itself by asking for both modes at once. A triplet given with an
  // empty tuplet is no clash and is accepted in the test above.
  const Case cases[] = {
      {{.cursor = 0, .duration = 3}, "duration: 3 is not a note value (1, 2, 4, 8, 16 or 32)"},
      {{.duration = 64, .metronome = true}, "duration: 64 is not a note value (1, 2, 4, 8, 16 or 32)"},
      {{.cursor = 0, .tuplet = 4}, "tuplet: 4 is not 5, 6 or 7"},
      {{.tuplet = 3}, "tuplet: 3 is not 5, 6 or 7"},
      {{.duration = 8, .triplet = true, .tuplet = 6, .dirty = true},
       "triplet and tuplet modes exclude each other"},
  };
  for (const Case& c : cases) {
    EditorEngine e(test::startingWith(docWith({hit(4), hit(4)})));
    // Moved off 0, because two of the states ask for cursor 0 and a write would otherwise go
    // unseen.
    e.cursor = 1;
    EXPECT_EQ(e.restoreEditing(c.state), std::optional<std::string>(c.refusal));
    EXPECT_EQ(e.cursor, 1) << c.refusal;
    EXPECT_EQ(e.duration, 4) << c.refusal;
    EXPECT_FALSE(e.metronome || e.triplet || e.dirty) << c.refusal;
    EXPECT_EQ(e.tuplet, std::nullopt) << c.refusal;
  }
}

TEST(EditorEngine, OnOff) {
  // Called on the class, without an engine. The answers are C strings, so STREQ compares their
  // characters where EQ would compare addresses.
  EXPECT_STREQ(EditorEngine::onOff(true), "on");
  EXPECT_STREQ(EditorEngine::onOff(false), "off");
}

}  // namespace
}  // namespace brindlet
