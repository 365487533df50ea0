/*
 * Drives an engine with key scripts and checks the commands around note entry: techniques,
 * respelling, modes, tuplet groups, text fields and effects. Most engines start with the cursor
 * behind the last entry, because techniques, respelling and group completion look at what stands
 * before the cursor. The press helper returns the notices of its script, while edits show up in
 * the entries and on the undo stack. Work to be done outside the engine, such as saving or
 * playing, comes out as effects that the test takes after the key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/presets.h"
#include "editor/engine/engine.h"
#include "editor/entry/note_entry.h"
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

// The cursor is set by hand after construction, to one past the last entry. Rests that complete a
// group are then appended instead of written over something.
EditorEngine atEnd(std::vector<TabEntry> entries, std::string platform = "linux") {
  EditorEngine e(test::startingWith(docWith(std::move(entries)), std::move(platform)));
  e.cursor = e.entryCount();
  return e;
}

// Triplets live in a flag of their own and other group sizes in a number. An expected entry must
// use the same form, or it would not compare equal to what the engine writes.
TabEntry grouped(TabEntry e, int size) {
  if (size == 3) {
    e.triplet = true;
  } else {
    e.tuplet = size;
  }
  return e;
}

TEST(Techniques, EveryTechniqueKeyTogglesItsTechnique) {
  const std::vector<std::pair<const char*, const char*>> keys = {
      {"KeyH", "legato"},  {"KeyS", "slide"},    {"KeyG", "ghost"},  {"KeyX", "dead"}, {"KeyB", "bend"},
      {"KeyV", "vibrato"}, {"KeyN", "harmonic"}, {"KeyA", "accent"}, {"KeyT", "slap"}, {"KeyP", "pop"},
  };
  for (const auto& [code, technique] : keys) {
    // The note starts with a palm mute so that both presses also show that an unrelated technique
    // is left alone.
    EditorEngine e = atEnd({entry(4, {note(0, 1, {"palmMute"})})});
    EXPECT_EQ(press(e, code), Notices{}) << code;
    // The stored list is kept sorted, so the expected one goes through the same normalization:
    // accent lands before palmMute, slide after it.
    EXPECT_EQ(e.entries()[0].notes[0].tech, normalizeTech({"palmMute", technique})) << code;
    press(e, code);
    EXPECT_EQ(e.entries()[0].notes[0].tech, std::vector<std::string>{"palmMute"}) << code;
    EXPECT_EQ(e.undoStack.size(), 2u) << code;
  }
}

TEST(Techniques, AChordIsSwitchedAsAWhole) {
  TabNote bent = note(2, 5, {"bend"});
  bent.bend = 2;
  EditorEngine e = atEnd({entry(4, {note(0, 3, {"legato"}), note(1, 5), bent})});
  // A technique is switched off only when each note of the chord has it. Here one of three notes
  // is legato, so the first press adds it to the other two and the second press removes it from
  // all three.
  press(e, "KeyH");
  EXPECT_EQ(e.entries()[0].notes[0].tech, std::vector<std::string>{"legato"});
  EXPECT_EQ(e.entries()[0].notes[1].tech, std::vector<std::string>{"legato"});
  EXPECT_EQ(e.entries()[0].notes[2].tech, (std::vector<std::string>{"bend", "legato"}));
  press(e, "KeyH");
  EXPECT_EQ(e.entries()[0].notes[0].tech, std::vector<std::string>{});
  EXPECT_EQ(e.entries()[0].notes[2].tech, std::vector<std::string>{"bend"});

  // Removing the bend keeps its amount, so bending again brings it back.
  press(e, "KeyB");
  EXPECT_EQ(e.entries()[0].notes[2].tech, std::vector<std::string>{"bend"}) << "not every note was bent";
  press(e, "KeyB");
  EXPECT_TRUE(e.entries()[0].notes[2].tech.empty());
  EXPECT_EQ(e.entries()[0].notes[2].bend, 2);
  EXPECT_EQ(e.undoStack.size(), 4u);

  // An empty tab and a tab ending in a rest are refused alike: a notice, and no undo step.
  for (std::vector<TabEntry> entries : {std::vector<TabEntry>{}, std::vector<TabEntry>{rest(4)}}) {
    EditorEngine r = atEnd(entries);
    EXPECT_EQ(press(r, "KeyH"), Notices{"No note to apply that to"});
    EXPECT_TRUE(r.undoStack.empty());
  }
}

TEST(Respelling, FlipsTheBlackKeyNotes) {
  // On bass E1: fret 2 is F#, fret 0 E, on the A string fret 1 A#.
  EditorEngine e = atEnd({entry(4, {note(0, 2), note(1, 0), note(2, 1)})});
  // The three notes sound F#, A and D#, so the key flips the first and the last and passes over
  // the middle one without a notice.
  EXPECT_EQ(press(e, "KeyE"), Notices{});
  EXPECT_TRUE(e.entries()[0].notes[0].respell);
  EXPECT_FALSE(e.entries()[0].notes[1].respell);
  EXPECT_TRUE(e.entries()[0].notes[2].respell);
  press(e, "KeyE");
  // Equality with freshly built notes shows that the second press leaves no trace of the
  // respelling.
  EXPECT_EQ(e.entries()[0], entry(4, {note(0, 2), note(1, 0), note(2, 1)}));

  EditorEngine white = atEnd({entry(4, {note(0, 0)})});
  EXPECT_EQ(press(white, "KeyE"), Notices{"That note has no other common spelling"});
  EXPECT_TRUE(white.undoStack.empty());
  // The capo counts: fret 0 with a capo on 2 sounds F#.
  white.track().capo = 2;
  EXPECT_EQ(press(white, "KeyE"), Notices{});
  EXPECT_TRUE(white.entries()[0].notes[0].respell);

  EditorEngine none = atEnd({rest(4)});
  EXPECT_EQ(press(none, "KeyE"), Notices{"No note to respell"});
}

TEST(Modes, PalmMuteLetRingAndInsertAnnounceThemselves) {
  EditorEngine e;
  EXPECT_EQ(press(e, "KeyM"), Notices{"Palm mute on"});
  EXPECT_EQ(press(e, "KeyL"), Notices{"Let ring on"});
  EXPECT_EQ(press(e, "Ctrl+KeyI"), Notices{"Insert mode on"});
  // The note picks up both modes when it is placed. Their names are stored in sorted order, not in
  // the order the modes were switched on.
  press(e, "Digit3 Space");
  EXPECT_EQ(e.entries()[0].notes[0].tech, (std::vector<std::string>{"letRing", "palmMute"}));
  EXPECT_EQ(press(e, "KeyM KeyL Ctrl+KeyI"), (Notices{"Palm mute off", "Let ring off", "Insert mode off"}));
  press(e, "Digit3");
  EXPECT_TRUE(e.entries()[2].notes[0].tech.empty());
  // The three steps are the two notes and the rest; the six mode switches add none.
  EXPECT_EQ(e.undoStack.size(), 3u) << "mode changes are no steps";
  // Modes survive undo and load.
  press(e, "KeyM Ctrl+KeyZ");
  e.load(newDocument());
  EXPECT_TRUE(e.palmMute);
}

TEST(Tuplets, TheSemicolonTurnsTripletModeOnAndEndsAnyGroup) {
  struct Case {
    const char* name;
    std::vector<TabEntry> entries;
    bool triplet;
    std::optional<int> tuplet;
    std::vector<TabEntry> added;  // the completing rests
    Notices notices;
  };
  // A group is complete when its written values add up to its size times one value. One triplet
  // 8th out of three lacks two 8ths, which is one quarter rest. In the last case a 16th and a 32nd
  // fill 3/32 of five 16ths, or 10/32, and the missing 7/32 become rests of 4/32, 2/32 and 1/32,
  // longest first.
  const std::vector<Case> cases = {
      {"no group", {hit(4)}, true, std::nullopt, {}, {"Triplet mode off"}},
      {"one 8th triplet",
       {grouped(hit(8), 3)},
       true,
       std::nullopt,
       {grouped(rest(4), 3)},
       {"Triplet mode off; a rest completes the group"}},
      {"a complete group",
       {grouped(hit(8), 3), grouped(hit(8), 3), grouped(hit(8), 3)},
       true,
       std::nullopt,
       {},
       {"Triplet mode off"}},
      {"two quintuplet 8ths",
       {grouped(hit(8), 5), grouped(hit(8), 5)},
       false,
       5,
       {grouped(rest(4), 5), grouped(rest(8), 5)},
       {"Quintuplet mode off; 2 rests complete the group"}},
      {"one sextuplet 16th",
       {grouped(hit(16), 6)},
       false,
       6,
       {grouped(rest(4), 6), grouped(rest(16), 6)},
       {"Sextuplet mode off; 2 rests complete the group"}},
      {"a quintuplet 16th and 32nd",
       {grouped(hit(16), 5), grouped(hit(32), 5)},
       false,
       5,
       {grouped(rest(8), 5), grouped(rest(16), 5), grouped(rest(32), 5)},
       {"Quintuplet mode off; 3 rests complete the group"}},
  };
  for (const Case& c : cases) {
    EditorEngine e = atEnd(c.entries);
    e.triplet = c.triplet;
    e.tuplet = c.tuplet;
    EXPECT_EQ(press(e, "Semicolon"), c.notices) << c.name;
    EXPECT_FALSE(e.triplet || e.tuplet) << c.name;
    std::vector<TabEntry> expected = c.entries;
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(e.entries().toVector(), expected) << c.name;
    EXPECT_EQ(e.cursor, e.entryCount()) << c.name;
    // However many rests are added, one undo takes them back together; ending a mode without rests
    // is no edit.
    EXPECT_EQ(e.undoStack.size(), c.added.empty() ? 0u : 1u) << c.name << ": one step for the rests";
  }

  EditorEngine e;
  EXPECT_EQ(press(e, "Semicolon"), Notices{"Triplet mode on"});
  // Tab shortens the length from a quarter to an 8th, so two of the three triplet 8ths are written
  // and a single 8th rest is missing.
  press(e, "Tab Digit1 Digit2");
  EXPECT_EQ(e.entries()[1], grouped(entry(8, {note(0, 2)}), 3));
  EXPECT_EQ(press(e, "Semicolon"), Notices{"Triplet mode off; a rest completes the group"});
  EXPECT_EQ(e.entries()[2], grouped(rest(8), 3));
}

TEST(Tuplets, CompletingRestsWriteOverInOverwriteModeAndGoInInInsertMode) {
  // The triplet 8th before the cursor lacks a quarter rest. Overwriting puts that rest in place of
  // the quarter note at the cursor and leaves the half note; inserting pushes both notes back. The
  // cursor ends behind the rest either way.
  const std::vector<TabEntry> start = {grouped(hit(8), 3), hit(4), hit(2)};
  EditorEngine over(test::startingWith(docWith(start)));
  over.cursor = 1;
  over.triplet = true;
  press(over, "Semicolon");
  EXPECT_EQ(over.entries().toVector(), (std::vector<TabEntry>{start[0], grouped(rest(4), 3), hit(2)}));
  EXPECT_EQ(over.cursor, 2);

  EditorEngine in(test::startingWith(docWith(start)));
  in.cursor = 1;
  in.triplet = true;
  in.insertMode = true;
  press(in, "Semicolon");
  EXPECT_EQ(in.entries().toVector(), (std::vector<TabEntry>{start[0], grouped(rest(4), 3), hit(4), hit(2)}));
  EXPECT_EQ(in.cursor, 2);
}

TEST(Tuplets, StartingAGroupSize) {
  EditorEngine e = atEnd({grouped(hit(8), 3)});
  e.triplet = true;
  // startTuplet is called inside runInput here instead of through a key. The notices checked after
  // it are those of that one input, not a running list.
  e.runInput([&e] { e.startTuplet(3); });
  EXPECT_EQ(e.notices, Notices{"Triplet mode is already on; ; turns it off"});
  EXPECT_TRUE(e.undoStack.empty());

  // Another mode is ended first, with its rests and notice.
  e.runInput([&e] { e.startTuplet(7); });
  // The order matters: the open triplet gets its rest while triplet mode still counts, and only
  // then does the new size take over.
  EXPECT_EQ(e.notices, (Notices{"Triplet mode off; a rest completes the group", "Septuplet mode on"}));
  EXPECT_EQ(e.tuplet, 7);
  EXPECT_FALSE(e.triplet);
  e.runInput([&e] { e.startTuplet(5); });
  // Nothing was written in septuplet mode, so there is no open group and no rest to add.
  EXPECT_EQ(e.notices, (Notices{"Septuplet mode off", "Quintuplet mode on"}));
  e.runInput([&e] { e.startTuplet(3); });
  EXPECT_EQ(e.notices, (Notices{"Quintuplet mode off", "Triplet mode on"}));
  EXPECT_TRUE(e.triplet);
  // Size 3 sets the flag and clears the number, so the two forms are not on together.
  EXPECT_EQ(e.tuplet, std::nullopt);
}

TEST(Tuplets, AGapNoRestFitsStaysOpen) {
  // Six 16th septuplets and a dotted 32nd one leave 120 ticks of the group:
  // less than the shortest septuplet rest.
  std::vector<TabEntry> entries(6, grouped(hit(16), 7));
  entries.push_back(grouped(test::hit(32, true), 7));
  EditorEngine e = atEnd(entries);
  e.tuplet = 7;
  EXPECT_EQ(press(e, "Semicolon"), Notices{"Septuplet mode off"});
  EXPECT_EQ(e.entryCount(), 7);
  EXPECT_TRUE(e.undoStack.empty());

  // Where some rests fit, those are placed and the rest of the gap stays open.
  std::vector<TabEntry> partly = {grouped(hit(16), 7), grouped(test::hit(32, true), 7)};
  EditorEngine p = atEnd(partly);
  p.tuplet = 7;
  EXPECT_EQ(press(p, "Semicolon"), Notices{"Septuplet mode off; 2 rests complete the group"});
  EXPECT_EQ(p.entries()[2], grouped(rest(4), 7));
  EXPECT_EQ(p.entries()[3], grouped(rest(16), 7));
}

TEST(Fields, TheChordAndFingeringKeysOpenTheirFields) {
  EditorEngine e = atEnd({rest(4)});
  EXPECT_EQ(press(e, "KeyF"), Notices{"No note to finger"});
  EXPECT_FALSE(e.field);
  // A chord can be written over a rest, while a fingering needs a note.
  EXPECT_EQ(press(e, "Slash"), Notices{"Chord field open"});
  EXPECT_EQ(e.status().field, (FieldStatus{"chord", ""}));
  press(e, "Escape");

  EditorEngine f = atEnd({hit(4), hit(8), rest(4)});
  f.cursor = 2;
  EXPECT_EQ(press(f, "KeyF"), Notices{"Fingering field open"});
  ASSERT_TRUE(f.field);
  // With the cursor at 2 the field belongs to entry 1, the one just before it, not to the rest
  // under the cursor.
  EXPECT_EQ(std::get<FingeringField>(*f.field), (FingeringField{1, {}}));
  EXPECT_EQ(f.status().field, (FieldStatus{"fingering", ""}));
  EXPECT_FALSE(f.dirty);
}

TEST(Effects, PaletteFilesAndPlaybackPerPlatform) {
  struct Case {
    const char* chord;
    Effect effect;
  };
  for (const char* platform : {"linux", "windows", "mac"}) {
    // The same commands hang on Meta on the Mac and on Ctrl elsewhere. Without that modifier KeyS
    // and KeyN are technique keys, so the dirty check below also shows that the note was not
    // edited.
    const std::string mod = std::string(platform) == "mac" ? "Meta+" : "Ctrl+";
    const std::vector<Case> cases = {
        {"KeyK", Effect::of(EffectType::palette)},
        {"KeyS", Effect::save(false)},
        {"Shift+KeyS", Effect::save(true)},
        {"KeyO", Effect::of(EffectType::open)},
        {"KeyN", Effect::of(EffectType::newDocument)},
    };
    EditorEngine e = atEnd({hit(4)}, platform);
    for (const Case& c : cases) {
      EXPECT_EQ(press(e, mod + c.chord), Notices{}) << platform << " " << c.chord;
      // Effects are taken after each key, so the list compared holds the effect of that key alone.
      EXPECT_EQ(e.takeEffects(), std::vector<Effect>{c.effect}) << platform << " " << c.chord;
    }
    EXPECT_FALSE(e.dirty);
  }
}

TEST(Effects, PlayingTheTabFromTheCursor) {
  struct Case {
    const char* name;
    std::vector<TabEntry> entries;
    int cursor;  // -1: at the end
    int fromEntry;
  };
  // Inside the tab playback starts at the cursor's own entry. At the end it goes back to the start
  // of the last bar: a whole note fills bar one, so the two halves begin at entry 1. After a
  // one-bar sign it starts at the sign, entry 1; after a two-bar sign it starts at entry 0.
  const std::vector<Case> cases = {
      {"inside", {hit(1), hit(2), hit(2)}, 1, 1},
      {"at the start", {hit(1), hit(2), hit(2)}, 0, 0},
      {"at the end: the last bar", {hit(1), hit(2), hit(2)}, -1, 1},
      {"at the end of one bar", {hit(4), hit(4)}, -1, 0},
      {"after a two-bar repeat sign", {hit(1), hit(1), test::barRepeat(2)}, -1, 0},
      {"after a one-bar repeat sign", {hit(1), test::barRepeat(1)}, -1, 1},
  };
  for (const Case& c : cases) {
    EditorEngine e = atEnd(c.entries);
    if (c.cursor >= 0) e.cursor = c.cursor;
    EXPECT_EQ(press(e, "Shift+Backslash"), Notices{}) << c.name;
    EXPECT_EQ(e.takeEffects(), std::vector<Effect>{Effect::togglePlay(c.fromEntry)}) << c.name;
  }

  EditorEngine song = atEnd({hit(4)});
  song.audioPlaying = true;
  press(song, "Shift+Backslash");
  EXPECT_FALSE(song.audioPlaying);
  // The pause comes before the play effect, so the song is told to stop before the tab starts.
  EXPECT_EQ(song.takeEffects(),
            (std::vector<Effect>{Effect::of(EffectType::audioPause), Effect::togglePlay(0)}));

  EditorEngine empty;
  EXPECT_EQ(press(empty, "Shift+Backslash"), Notices{"Nothing to play"});
  EXPECT_TRUE(empty.takeEffects().empty());
}

}  // namespace
}  // namespace brindlet
