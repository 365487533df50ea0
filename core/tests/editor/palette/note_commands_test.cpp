/*
 * Runs the bendAmount and pluckPattern commands by id through the engine, with their arguments
 * given as text. Each case builds a new engine, places the cursor or selection by hand, runs one
 * command and compares the returned notices with the notes left in entries(). An undo stack of
 * exactly one entry shows that a command is a single undo step, however many notes it changed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/engine/engine.h"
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

// Bends are stored in quarter tones: "1/2 step" gives 2 and "2 steps" gives 8. A full step is
// stored as no value, so "1" must clear the 6 that the note starts with.
TEST(BendAmount, StoresQuarterTonesOnTheBentNotesOfTheLastEntry) {
  struct Case {
    const char* amount;
    std::optional<int> bend;
    const char* notice;
  };
  const Case cases[] = {
      {"1", std::nullopt, "Bend: full step"}, {"full step", std::nullopt, "Bend: full step"},
      {"1/2 step", 2, "Bend: half step"},     {" Half ", 2, "Bend: half step"},
      {"quarter", 1, "Bend: 1/4 step"},       {"1\u00bd", 6, "Bend: 1 1/2 steps"},
      {"2 steps", 8, "Bend: 2 steps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    // A chord with one bent note: the other note is left alone.
    TabEntry chord = entry(4, {note(0, 5), note(1, 7, {"bend", "vibrato"})});
    chord.notes[0].bend = 6;  // kept for when "bend" comes back
    chord.notes[1].bend = 6;
    EditorEngine e(test::startingWith(test::docWith({hit(4), chord, hit(4)})));
    // The cursor counts gaps between entries: 2 lies just behind the chord, so the command acts on
    // index 1 and not on the hit after it.
    e.cursor = 2;
    EXPECT_EQ(e.runCommand("bendAmount", argsOf({{"amount", c.amount}})), Notices{c.notice});
    EXPECT_EQ(e.entries()[1].notes[1].bend, c.bend);
    EXPECT_EQ(e.entries()[1].notes[0].bend, 6);
    EXPECT_EQ(e.entries()[1].notes[1].tech, (std::vector<std::string>{"bend", "vibrato"}));
    EXPECT_EQ(e.undoStack.size(), 1u);
  }
}

// The selection runs from the smaller of anchor and cursor up to, not including, the larger. With
// "im" over 0 to 5, entries 0, 3 and 4 take i, m, i, so rests and chords use up no letter.
TEST(PluckPattern, LettersGoToTheSelectedSingleNotesInTurn) {
  struct Case {
    const char* pattern;
    int anchor;
    int cursor;
    std::vector<std::optional<std::string>> fingers;  // per entry
    const char* notice;
  };
  using F = std::optional<std::string>;
  const F none;
  // Entries: note, rest, chord, note, note.
  const Case cases[] = {
      {"im", 0, 5, {F("i"), none, none, F("m"), F("i")}, "Plucking pattern im on 3 notes"},
      {"p, i, m", 5, 0, {F("p"), none, none, F("i"), F("m")}, "Plucking pattern pim on 3 notes"},
      {" A C ", 1, 4, {F("p"), none, none, F("a"), F("p")}, "Plucking pattern ac on 1 note"},
      {"pimac", 3, 5, {F("p"), none, none, F("p"), F("i")}, "Plucking pattern pimac on 2 notes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    TabEntry first = hit(8);
    // The outer notes start with p, which shows whether a note outside the selection was left
    // alone.
    first.notes[0].rf = "p";
    TabEntry last = hit(8);
    last.notes[0].rf = "p";
    EditorEngine e(test::startingWith(
        test::docWith({first, rest(8), entry(8, {note(0, 1), note(2, 3)}), hit(8), last})));
    e.anchor = c.anchor;
    e.cursor = c.cursor;
    EXPECT_EQ(e.runCommand("pluckPattern", argsOf({{"pattern", c.pattern}})), Notices{c.notice});
    std::vector<std::optional<std::string>> fingers;
    // A rest and a chord both read as none here, so the chord needs its own check below.
    for (const TabEntry& x : e.entries()) fingers.push_back(x.notes.size() == 1 ? x.notes[0].rf : none);
    EXPECT_EQ(fingers, c.fingers);
    EXPECT_EQ(e.entries()[2].notes[0].rf, none) << "chords are passed over";
    EXPECT_EQ(e.selection(), (EntryRange{static_cast<std::size_t>(std::min(c.anchor, c.cursor)),
                                         static_cast<std::size_t>(std::max(c.anchor, c.cursor))}))
        << "the selection stays";
    EXPECT_EQ(e.undoStack.size(), 1u);
  }
}

}  // namespace
}  // namespace brindlet
