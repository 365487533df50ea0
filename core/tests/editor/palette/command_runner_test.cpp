/*
 * Runs palette commands by id through EditorEngine::runCommand and checks the notices it returns
 * along with what happened to the engine. A large table covers refusals: each row prepares an
 * engine, runs one command and expects a single notice and an unchanged EngineState. The other
 * tests cover commands that succeed: those that queue an effect for the shell, those that flip a
 * switch, and those that edit the document and can be undone. Engines are built inside the tests,
 * and where a test runs several commands on one engine, later checks depend on the earlier ones.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/presets.h"
#include "editor/engine/engine.h"
#include "editor/palette/command_runner.h"
#include "tests/builders.h"
#include "tests/editor/palette/command_checks.h"
#include "tests/engine_builders.h"

namespace brindlet {
namespace {

using test::argsOf;
using test::entry;
using test::hit;
using test::note;
using test::Notices;
using test::rest;

// These texts are shared by several checks and must match the engine's notices character for
// character.
const char* const noAudio = "No audio loaded. Load a song from the palette (Mod+K): Load audio";
// The upper bound is exclusive: the row that asks for exactly 4 beats is refused with this text.
const char* const pickupRange = "A pickup is from 0 (none) to less than 4 beats, like 1 or 1.5";
const char* const tempoRange = "Tempo must be a whole number from 20 to 400";
const char* const capoRange = "Capo goes from 0 (none) to 23";
// 0 lies inside the range the text names but is refused with the same notice, since it would move
// nothing.
const char* const transposeRange = "Transpose by a whole number of semitones, from -24 to 24, like 2 or -3";

// Puts one quarter note per fret on string 0, which is the low E of the default bass. The expected
// notices about "the E string" rely on that.
TabDocument quarters(std::vector<int> frets) {
  std::vector<TabEntry> entries;
  for (const int f : frets) entries.push_back(entry(4, {note(0, f)}));
  return test::docWith(std::move(entries));
}

// The note carries the "bend" mark as well as a size in quarter tones, so 2 is a half step.
// bendAmount refuses when the last note has no bend, so rows about a bad amount need this note to
// get past that reason.
TabEntry bentNote(int fret, std::optional<int> bend) {
  TabEntry e = entry(4, {note(1, fret, {"bend"})});
  e.notes[0].bend = bend;
  return e;
}

using Prepare = std::function<void(EditorEngine&)>;

// For rows that need no preparation: the command then meets a newly constructed engine.
void nothing(EditorEngine&) {}

// Where several inputs are wrong, the expected notice also fixes the order of the checks. For
// section, a blank label is reported before a bad new-line answer, and a bad time before a bad
// key. Section quotes a bad time or key exactly as typed, while timeSignature and keySignature
// quote it trimmed.
TEST(RunCommand, EveryRefusalAddsOneNoticeAndChangesNothing) {
  struct Case {
    const char* what;
    Prepare setup;
    const char* id;
    CommandArgs args;
    std::string notice;
  };
  // Without a cursor argument the cursor goes behind the last entry, where "the last note" is the
  // final one. The document must be assigned first, because entryCount() counts its entries. The
  // returned lambda holds its own copy of the document, since it runs only later, in the loop over
  // the table.
  const auto withDoc = [](TabDocument doc, int cursor = -1) {
    return [doc, cursor](EditorEngine& e) {
      e.doc = doc;
      e.cursor = cursor < 0 ? e.entryCount() : cursor;
    };
  };
  // A selection lies between anchor and cursor and leaves out the entry at the higher position, so
  // 0 and 2 select entries 0 and 1.
  const auto selecting = [](TabDocument doc, int from, int to) {
    return [doc, from, to](EditorEngine& e) {
      e.doc = doc;
      e.anchor = from;
      e.cursor = to;
    };
  };
  // 3360 ticks are one beat, so asking for "1.0" beats gives the length already set and is refused
  // as no change.
  TabDocument withPickup = quarters({1, 2});
  withPickup.pickupTicks = 3360;
  // Capo 2 is already set, so the row typing " 2 " checks that the value is trimmed and then
  // recognised as the present one.
  TabDocument withCapo = quarters({5});
  withCapo.tracks[0].capo = 2;
  // The lowest string sounds D here. Standard tuning raises it by 2 semitones, so its open note
  // would have to move from fret 0 to -2, which can't be played.
  TabDocument dropD = test::docOn("bass-drop-d", {entry(4, {note(0, 0)})});
  // The pickup rows that can't be written follow from 3360 ticks per beat: 0.0625 * 3360 = 210
  // ticks, 0.0001 * 3360 is about a third of a tick, and 0.333 * 3360 = 1118.88 isn't whole. The
  // fret notices are worked out likewise: capo 2 takes fret 1 to -1, and transposing fret 23 up by
  // 2 gives 25, past the last fret, 24.
  const Case cases[] = {
      {"no such command", nothing, "foo", {}, "Unknown command \"foo\""},
      {"an empty id", nothing, "", {}, "Unknown command \"\""},
      {"a key-map action id is no command id", nothing, "file.save", {}, "Unknown command \"file.save\""},

      {"section without label", nothing, "section", {}, "A section needs a label"},
      {"section with a blank label", nothing, "section", argsOf({{"label", " \t"}, {"newLine", "maybe"}}),
       "A section needs a label"},
      {"section new-line answer", nothing, "section", argsOf({{"label", "A"}, {"newLine", "maybe"}}),
       "\"Start on a new line\" takes yes or no"},
      {"section time quoted as typed", nothing, "section", argsOf({{"label", "A"}, {"time", " 7/9 "}}),
       "\" 7/9 \" isn't a time signature like 3/4"},
      {"section key quoted as typed", nothing, "section", argsOf({{"label", "A"}, {"keySig", "BB "}}),
       "\"BB \" isn't a key like G, Bb or F#"},
      {"section time before key", nothing, "section",
       argsOf({{"label", "A"}, {"time", "0/4"}, {"keySig", "H"}}), "\"0/4\" isn't a time signature like 3/4"},
      {"section tempo too slow", nothing, "section", argsOf({{"label", "A"}, {"tempo", "19"}}), tempoRange},
      {"section tempo not whole", nothing, "section", argsOf({{"label", "A"}, {"tempo", "90.5"}}),
       tempoRange},
      {"section tempo with an exponent", nothing, "section", argsOf({{"label", "A"}, {"tempo", "1e2"}}),
       tempoRange},

      {"remove section in an empty document", nothing, "removeSection", {}, "No section marker at this bar"},
      {"remove section from a bar without one",
       withDoc(quarters({1, 2}), 1),
       "removeSection",
       {},
       "No section marker at this bar"},

      {"time signature quoted trimmed", nothing, "timeSignature", argsOf({{"time", " 7/9 "}}),
       "\"7/9\" isn't a time signature like 3/4"},
      {"time signature missing", nothing, "timeSignature", {}, "\"\" isn't a time signature like 3/4"},
      {"time signature with three numbers", nothing, "timeSignature", argsOf({{"time", "3/4/4"}}),
       "\"3/4/4\" isn't a time signature like 3/4"},
      {"key in capitals", nothing, "keySignature", argsOf({{"keySig", "BB"}}),
       "\"BB\" isn't a key like G, Bb or F#"},
      {"key with a word", nothing, "keySignature", argsOf({{"keySig", " g major "}}),
       "\"g major\" isn't a key like G, Bb or F#"},

      {"tempo not whole", nothing, "tempo", argsOf({{"bpm", "90.5"}}), tempoRange},
      {"tempo too slow", nothing, "tempo", argsOf({{"bpm", "19"}}), tempoRange},
      {"tempo too fast", nothing, "tempo", argsOf({{"bpm", "401"}}), tempoRange},
      {"tempo missing", nothing, "tempo", {}, tempoRange},
      {"tempo in hexadecimal", nothing, "tempo", argsOf({{"bpm", "0x5A"}}), tempoRange},
      {"tempo Infinity", nothing, "tempo", argsOf({{"bpm", "Infinity"}}), tempoRange},
      {"tempo with a sign", nothing, "tempo", argsOf({{"bpm", "+90"}}), tempoRange},

      {"pickup missing", nothing, "pickup", {}, pickupRange},
      {"pickup of a whole bar", nothing, "pickup", argsOf({{"beats", "4"}}), pickupRange},
      {"pickup below 0", nothing, "pickup", argsOf({{"beats", "-1"}}), pickupRange},
      {"pickup with an exponent", nothing, "pickup", argsOf({{"beats", "1e0"}}), pickupRange},
      {"pickup with a comma", nothing, "pickup", argsOf({{"beats", "1,5"}}), pickupRange},
      {"pickup of no plain length", nothing, "pickup", argsOf({{"beats", "0.333"}}),
       "0.333 beats can't be written with plain notes"},
      {"pickup shorter than a tick", nothing, "pickup", argsOf({{"beats", "0.0001"}}),
       "0.0001 beats can't be written with plain notes"},
      {"pickup of 210 ticks", nothing, "pickup", argsOf({{"beats", "0.0625"}}),
       "0.0625 beats can't be written with plain notes"},
      {"no pickup to remove", nothing, "pickup", argsOf({{"beats", "none"}}), "There is no pickup bar"},
      {"no pickup to remove, as 0", nothing, "pickup", argsOf({{"beats", "0"}}), "There is no pickup bar"},
      {"the same pickup", withDoc(withPickup), "pickup", argsOf({{"beats", "1.0"}}),
       "The pickup is already that long"},

      {"tuplet of 4", nothing, "tuplet", argsOf({{"size", "4"}}), "A tuplet has 3, 5, 6 or 7 notes"},
      {"tuplet missing", nothing, "tuplet", {}, "A tuplet has 3, 5, 6 or 7 notes"},
      {"tuplet with a sign", nothing, "tuplet", argsOf({{"size", "+3"}}), "A tuplet has 3, 5, 6 or 7 notes"},
      {"tuplet in hexadecimal", nothing, "tuplet", argsOf({{"size", "0x5"}}),
       "A tuplet has 3, 5, 6 or 7 notes"},
      {"the triplet mode already on", [](EditorEngine& e) { e.triplet = true; }, "tuplet",
       argsOf({{"size", "3"}}), "Triplet mode is already on; ; turns it off"},

      {"bend by 3 steps", withDoc(test::docWith({bentNote(5, 2)})), "bendAmount", argsOf({{"amount", "3"}}),
       "Bend by 1/4, 1/2, 1, 1 1/2 or 2 steps"},
      {"bend one and a half with two blanks", withDoc(test::docWith({bentNote(5, 2)})), "bendAmount",
       argsOf({{"amount", "1  1/2"}}), "Bend by 1/4, 1/2, 1, 1 1/2 or 2 steps"},
      {"bend without a bent note", withDoc(quarters({5})), "bendAmount", argsOf({{"amount", "1/2"}}),
       "The last note has no bend; press b first"},
      {"bend at the start", withDoc(test::docWith({bentNote(5, 2)}), 0), "bendAmount",
       argsOf({{"amount", "1/2"}}), "The last note has no bend; press b first"},

      {"tuning missing",
       nothing,
       "tuning",
       {},
       "Type a tuning, like Drop D, BEADG, or the pitches lowest first: D A D G"},
      {"tuning already set", nothing, "tuning", argsOf({{"tuning", "EADG"}}), "Already in Bass EADG"},
      {"tuning a note cannot follow", withDoc(dropD), "tuning", argsOf({{"tuning", "standard"}}),
       "Bar 1: a note on the E string would need fret -2"},
      {"tune a missing string", nothing, "tuneString", argsOf({{"string", "X"}, {"pitch", "D"}}),
       "No \"X\" string. Strings: E, A, D, G"},
      {"tune to no pitch", nothing, "tuneString", argsOf({{"string", "E"}, {"pitch", "H"}}),
       "\"H\" isn't a note name like E, F# or Bb1"},

      {"capo missing", nothing, "capo", {}, capoRange},
      {"capo 24", nothing, "capo", argsOf({{"fret", "24"}}), capoRange},
      {"capo 2.5", nothing, "capo", argsOf({{"fret", "2.5"}}), capoRange},
      {"capo below 0", nothing, "capo", argsOf({{"fret", "-1"}}), capoRange},
      {"capo in hexadecimal", nothing, "capo", argsOf({{"fret", "0x2"}}), capoRange},
      {"no capo to remove", nothing, "capo", argsOf({{"fret", "none"}}), "There is no capo"},
      {"the same capo", withDoc(withCapo), "capo", argsOf({{"fret", " 2 "}}),
       "The capo is already at fret 2"},
      {"a capo a note cannot follow", withDoc(quarters({1})), "capo", argsOf({{"fret", "2"}}),
       "Bar 1: a note on the E string would need fret -1"},

      {"transpose missing", withDoc(quarters({5})), "transpose", {}, transposeRange},
      {"transpose by 0", withDoc(quarters({5})), "transpose", argsOf({{"semitones", "0"}}), transposeRange},
      {"transpose by 25", withDoc(quarters({5})), "transpose", argsOf({{"semitones", "25"}}), transposeRange},
      {"transpose by a fraction", withDoc(quarters({5})), "transpose", argsOf({{"semitones", "1.5"}}),
       transposeRange},
      {"transpose with an exponent", withDoc(quarters({5})), "transpose", argsOf({{"semitones", "1e1"}}),
       transposeRange},
      {"transpose rests", withDoc(test::docWith({rest(4)})), "transpose", argsOf({{"semitones", "2"}}),
       "No notes to transpose"},
      {"transpose past fret 24", withDoc(quarters({23})), "transpose", argsOf({{"semitones", "2"}}),
       "Bar 1: a note on the E string would need fret 25"},

      {"modifier of a missing string", nothing, "stringModifier", argsOf({{"string", " X "}}),
       "No \"X\" string. Strings: E, A, D, G"},
      {"modifier without a string", nothing, "stringModifier", {}, "No \"\" string. Strings: E, A, D, G"},
      {"reset without an override",
       nothing,
       "resetStringModifiers",
       {},
       "The string modifiers are already the defaults"},
      {"reset with another family's override",
       [](EditorEngine& e) { e.modifierOverrides.set("Guitar 6", ModifierMap{{"none", "E"}}); },
       "resetStringModifiers",
       {},
       "The string modifiers are already the defaults"},

      {"pattern missing",
       selecting(quarters({1, 2}), 0, 2),
       "pluckPattern",
       {},
       "A pattern uses only p, i, m, a and c"},
      {"pattern with another letter", selecting(quarters({1, 2}), 0, 2), "pluckPattern",
       argsOf({{"pattern", "pix"}}), "A pattern uses only p, i, m, a and c"},
      {"pattern with a dash", selecting(quarters({1, 2}), 0, 2), "pluckPattern", argsOf({{"pattern", "p-i"}}),
       "A pattern uses only p, i, m, a and c"},
      {"pattern without a selection", withDoc(quarters({1, 2})), "pluckPattern", argsOf({{"pattern", "pi"}}),
       "Select the notes first"},
      {"pattern over rests and chords",
       selecting(test::docWith({rest(4), entry(4, {note(0, 1), note(1, 2)}), hit(4)}), 0, 2), "pluckPattern",
       argsOf({{"pattern", "pi"}}), "No single notes in the selection"},

      {"clear the loop without a song", nothing, "clearLoop", {}, noAudio},
      {"clear the loop of a song without one",
       [](EditorEngine& e) { e.audio = AudioState{"/s.mp3", 100, std::nullopt, std::nullopt, 100}; },
       "clearLoop",
       {},
       "No loop to clear"},
      {"close the song without a song", nothing, "closeAudio", {}, noAudio},
  };
  for (const Case& c : cases) {
    // Many rows share an id and a notice, so the trace names the row that failed.
    SCOPED_TRACE(c.what);
    EditorEngine e;
    c.setup(e);
    // An old notice is planted so that the next check shows the list being replaced rather than
    // extended. EngineState leaves notices out, which is why the comparison below can still demand
    // equality.
    e.notices = {"left over"};
    // Taken after the setup, so only changes made by the command count. The snapshot holds copies
    // and doesn't follow the engine.
    const test::EngineState before = test::stateOf(e);
    EXPECT_EQ(e.runCommand(c.id, c.args), Notices{c.notice});
    EXPECT_EQ(test::stateOf(e), before);
  }
}

TEST(RunCommand, EveryRowOfTheTableHasARunner) {
  // A row runs its key action or its own handler, never both and never
  // neither (a row without either would do nothing at all).
  for (const PaletteCommand& row : paletteCommands) {
    // Both sides are bool, so "not equal" means exactly one of them is true. A new palette row
    // fails here until it has either an action or a handler.
    EXPECT_NE(row.action.has_value(), hasCommandHandler(row.id)) << row.id;
  }
  // Guards the loop above: a hasCommandHandler that said yes to every id would let any row without
  // an action pass.
  EXPECT_FALSE(hasCommandHandler("noSuchCommand"));
}

TEST(RunCommand, RowsWithAKeyActionRunIt) {
  struct Case {
    const char* id;
    Effect effect;
  };
  // save and saveAs share one effect type and differ only in the flag, so the whole effect is
  // compared and not just its type.
  const Case cases[] = {
      {"save", Effect::save(false)},
      {"saveAs", Effect::save(true)},
      {"open", Effect::of(EffectType::open)},
      {"new", Effect::of(EffectType::newDocument)},
  };
  for (const Case& c : cases) {
    // A new engine per row keeps the effects of one command out of the next row's list.
    EditorEngine e;
    EXPECT_EQ(e.runCommand(c.id), Notices{}) << c.id;
    EXPECT_EQ(e.takeEffects(), std::vector<Effect>{c.effect}) << c.id;
  }
}

TEST(RunCommand, CommandsForTheShellQueueTheirEffectSilently) {
  struct Case {
    const char* id;
    EffectType effect;
  };
  const Case cases[] = {
      {"exportPdf", EffectType::print},
      {"exportGp", EffectType::exportGp},
      {"exportText", EffectType::exportText},
      {"loadAudio", EffectType::loadAudio},
      {"reconnectAudio", EffectType::reconnectAudio},
      {"help", EffectType::help},
  };
  for (const Case& c : cases) {
    // The document has notes, so the checks below show that exporting or printing existing content
    // neither marks it as changed nor adds an undo step.
    EditorEngine e(test::startingWith(quarters({1, 2})));
    // These commands take no arguments; one they don't know must be ignored, not refused.
    EXPECT_EQ(e.runCommand(c.id, argsOf({{"label", "ignored"}})), Notices{}) << c.id;
    EXPECT_EQ(e.takeEffects(), std::vector<Effect>{Effect::of(c.effect)}) << c.id;
    EXPECT_FALSE(e.dirty) << c.id;
    EXPECT_TRUE(e.undoStack.empty()) << c.id;
  }
}

TEST(RunCommand, MetronomeAndCountInAreSwitchesOutsideTheDocument) {
  EditorEngine e;
  // Each command is run twice, first on and then off. The two are interleaved, so a command that
  // flipped the other's switch would be noticed.
  EXPECT_EQ(e.runCommand("metronome"), Notices{"Metronome on"});
  EXPECT_EQ(e.runCommand("countIn"), Notices{"Count-in on"});
  EXPECT_TRUE(e.metronome && e.countIn);
  EXPECT_EQ(e.runCommand("metronome"), Notices{"Metronome off"});
  EXPECT_EQ(e.runCommand("countIn"), Notices{"Count-in off"});
  EXPECT_FALSE(e.metronome || e.countIn);
  EXPECT_FALSE(e.dirty);
  EXPECT_TRUE(e.undoStack.empty());
  // The switches also queue no effect, so nothing is sent to the shell when they change.
  EXPECT_TRUE(e.status().metronome == false && e.takeEffects().empty());
}

TEST(RunCommand, EachRunAnswersANewNoticeList) {
  EditorEngine e;
  // Kept as a copy, so the second run can't alter it. The engine's own list then holds just the
  // second answer.
  const Notices first = e.runCommand("metronome");
  const Notices second = e.runCommand("foo");
  EXPECT_EQ(first, Notices{"Metronome on"});
  EXPECT_EQ(second, Notices{"Unknown command \"foo\""});
  EXPECT_EQ(e.notices, second);
}

TEST(RunCommand, TupletSizesStartTheirMode) {
  EditorEngine e;
  // The size is trimmed before it is read. Size 5 is held in tuplet, whereas size 3 has its own
  // flag, triplet; the checks below expect only one of the two to be set.
  EXPECT_EQ(e.runCommand("tuplet", argsOf({{"size", " 5 "}})), Notices{"Quintuplet mode on"});
  EXPECT_EQ(e.tuplet, 5);
  // Another size ends the open group first.
  e.commit([&e] { e.place(e.newEntry({note(0, 3)})); });
  // One note of the quintuplet has been placed, so its group is still open. It is filled up before
  // the new mode starts, which the order of the notices shows. "3.0" counts as the whole number 3.
  EXPECT_EQ(e.runCommand("tuplet", argsOf({{"size", "3.0"}})),
            (Notices{"Quintuplet mode off; a rest completes the group", "Triplet mode on"}));
  EXPECT_TRUE(e.triplet);
  EXPECT_FALSE(e.tuplet);
  // The placed note plus one rest: a single rest fills all that was left of the group.
  EXPECT_EQ(e.entryCount(), 2);
}

TEST(RunCommand, KeyTimeAndTempoNameWhatTheyChange) {
  struct Case {
    const char* id;
    const char* arg;
    const char* text;
    const char* notice;
  };
  // The notice shows the value as understood, not as typed: "bb" becomes "Bb", the flat sign
  // becomes a plain b, and " 90.0 " becomes 90.
  const Case cases[] = {
      {"keySignature", "keySig", "bb", "Key of Bb"},
      {"keySignature", "keySig", " F# ", "Key of F#"},
      {"keySignature", "keySig", "G\u266d", "Key of Gb"},
      {"timeSignature", "time", "6 / 8", "Time signature 6/8"},
      {"tempo", "bpm", "20", "Tempo 20"},
      {"tempo", "bpm", "400", "Tempo 400"},
      {"tempo", "bpm", " 90.0 ", "Tempo 90"},
  };
  for (const Case& c : cases) {
    EditorEngine e(test::startingWith(quarters({1})));
    e.cursor = 0;
    EXPECT_EQ(e.runCommand(c.id, argsOf({{c.arg, c.text}})), Notices{c.notice}) << c.text;
  }
  // The same commands on an engine without entries, this time checking the stored values: "bb" is
  // kept as -2, meaning two flats.
  EditorEngine e;
  e.runCommand("keySignature", argsOf({{"keySig", "bb"}}));
  e.runCommand("timeSignature", argsOf({{"time", "6 / 8"}}));
  e.runCommand("tempo", argsOf({{"bpm", "90"}}));
  EXPECT_EQ(e.doc.keySignature, -2);
  EXPECT_EQ(e.doc.timeSignature, (TimeSignature{6, 8}));
  EXPECT_EQ(e.doc.tempo, 90);
}

TEST(RunCommand, InstrumentCommandsAreUndoableDocumentChanges) {
  EditorEngine e(test::startingWith(quarters({5, 7})));
  // The frets follow the tuning so that the pitch stays the same: the low string drops by 2
  // semitones, so fret 5 becomes 7.
  EXPECT_EQ(e.runCommand("tuning", argsOf({{"tuning", "Drop D"}})), Notices{"Tuning: Bass Drop D"});
  EXPECT_EQ(e.track().tuning.id, "bass-drop-d");
  EXPECT_EQ(e.entries()[0].notes[0].fret, 7);
  // The string is still addressed as E although it now sounds D, and a lower-case "e" finds it.
  // Tuning it back to E returns the fret to 5. Only the number of notices is checked here.
  EXPECT_EQ(e.runCommand("tuneString", argsOf({{"string", "e"}, {"pitch", "E"}})).size(), 1u);
  EXPECT_EQ(e.entries()[0].notes[0].fret, 5);
  // Frets are counted from the capo, so with the capo at 2 the same pitch moves from fret 5 to 3.
  EXPECT_EQ(e.runCommand("capo", argsOf({{"fret", "2"}})), Notices{"Capo at fret 2"});
  EXPECT_EQ(e.entries()[0].notes[0].fret, 3);
  EXPECT_EQ(e.runCommand("capo", argsOf({{"fret", " OFF "}})), Notices{"Capo removed"});
  EXPECT_EQ(e.track().capo, 0);
  // One step for each of the four commands: tuning, tuneString, capo on and capo off. Undoing the
  // last one brings back the capo at fret 2.
  EXPECT_EQ(e.undoStack.size(), 4u);
  EXPECT_TRUE(e.dirty);
  e.undo();
  EXPECT_EQ(e.track().capo, 2);
}

TEST(RunCommand, TransposeTakesTheSelectionElseEverything) {
  struct Case {
    const char* semitones;
    std::optional<int> anchor;
    int cursor;
    std::vector<int> frets;
    const char* notice;
  };
  // Without an anchor all notes move, wherever the cursor is. With one, the entry at the higher
  // position stays out: anchor 1 and cursor 2 change only the 7, to 8, while anchor 3 and cursor 1
  // change 7 and 9 to 6 and 8. The last row also shows that the anchor may lie behind the cursor.
  const Case cases[] = {
      {"+2", std::nullopt, 0, {7, 9, 11}, "Transposed up 2 semitones"},
      {" -3 ", std::nullopt, 3, {2, 4, 6}, "Transposed down 3 semitones"},
      {"1", 1, 2, {5, 8, 9}, "Transposed up 1 semitone"},
      {"-1", 3, 1, {5, 6, 8}, "Transposed down 1 semitone"},
  };
  for (const Case& c : cases) {
    EditorEngine e(test::startingWith(quarters({5, 7, 9})));
    e.anchor = c.anchor;
    e.cursor = c.cursor;
    EXPECT_EQ(e.runCommand("transpose", argsOf({{"semitones", c.semitones}})), Notices{c.notice});
    std::vector<int> frets;
    for (const TabEntry& x : e.entries()) frets.push_back(x.notes[0].fret);
    EXPECT_EQ(frets, c.frets) << c.semitones;
  }
}

TEST(RunCommand, SongCommandsOfThePalette) {
  EditorEngine e;
  // One of the two optional values is set, and that is enough for clearLoop to find something to
  // clear. The refusal table leaves both empty and gets "No loop to clear".
  e.audio = AudioState{"/music/song.mp3", 100, 10, std::nullopt, 80};
  e.audioPlaying = true;
  EXPECT_EQ(e.runCommand("clearLoop"), Notices{"Loop cleared"});
  EXPECT_EQ(e.audio->loopStart, std::nullopt);
  EXPECT_TRUE(e.dirty);
  // Reset so that the later check shows closeAudio itself marking the document as changed, not
  // clearLoop before it.
  e.dirty = false;
  EXPECT_EQ(e.runCommand("closeAudio"), Notices{"Audio closed"});
  // The song was playing, so closing it asks the shell to pause. The list holds nothing else, so
  // clearLoop queued no effect of its own.
  EXPECT_EQ(e.takeEffects(), std::vector<Effect>{Effect::of(EffectType::audioPause)});
  EXPECT_FALSE(e.audio || e.audioPlaying);
  EXPECT_TRUE(e.dirty);
  EXPECT_EQ(e.runCommand("closeAudio"), Notices{noAudio});
}

}  // namespace
}  // namespace brindlet
