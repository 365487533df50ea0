/*
 * Checks how the arrow keys move the cursor, grow or drop a selection, and shift a single note to
 * the neighbouring string. Rows of data set up an engine, feed it key strokes through press, and
 * compare the returned notices and the engine state with what the row expects. Cursor moves must
 * leave the document, the undo stack and the dirty flag alone. String moves act on the entry
 * before the cursor and either change it in one undo step or refuse with a notice and change
 * nothing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/engine/engine.h"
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

// Four of these fill a 4/4 bar, so with n = 10 the bars start at entries 0, 4 and 8.
std::vector<TabEntry> quarters(int n) { return std::vector<TabEntry>(static_cast<std::size_t>(n), hit(4)); }

// One row: the state before, the keys, and the state after the last key. The notices are those of
// the whole script, not of its last key.
struct MoveCase {
  const char* what;
  std::vector<TabEntry> entries;
  TimeSignature time;
  int cursor;
  // The fixed end of the selection, on either side of the cursor; empty when the row starts
  // without one.
  std::optional<int> anchor;
  // Strokes separated by spaces, pressed in order on the same engine.
  const char* script;
  int cursorAfter;
  // Runs from the lower position up to but not including the higher one: anchor 1 and cursor 3
  // give {1, 3}, which is entries 1 and 2. Empty when there is no anchor or the cursor stands on
  // it.
  std::optional<EntryRange> selection;
  Notices notices;
};

// Each row gets a fresh engine, so rows don't depend on their order. The checks are EXPECT and
// carry the row's text, so a failing row is named and the rows after it still run.
void runMoves(const std::vector<MoveCase>& cases) {
  for (const MoveCase& c : cases) {
    const TabDocument doc = docWith(c.entries, c.time);
    EditorEngine e(test::startingWith(doc));
    // Set directly rather than by keys, so the setup adds no notices or undo steps of its own.
    e.cursor = c.cursor;
    e.anchor = c.anchor;
    EXPECT_EQ(press(e, c.script), c.notices) << c.what;
    EXPECT_EQ(e.cursor, c.cursorAfter) << c.what;
    EXPECT_EQ(e.selection(), c.selection) << c.what;
    // Moves never edit.
    EXPECT_EQ(e.doc, doc) << c.what;
    // An equal document could also come from an edit that put the same content back; the undo
    // stack and the dirty flag rule that out.
    EXPECT_TRUE(e.undoStack.empty()) << c.what;
    EXPECT_FALSE(e.dirty) << c.what;
  }
}

// A plain arrow drops the selection and a shifted one stretches it from the anchor, which is the
// old cursor if none was set. From cursor 2, Shift+Right goes to 3 and two Shift+Lefts go to 1;
// the anchor stays at 2, so the selection is {1, 2}. A stroke at either end of the document gives
// a notice and leaves the cursor where it is.
TEST(CursorMoves, ByEntryWithTheirRefusals) {
  const TimeSignature common{4, 4};
  runMoves({
      {"Left in an empty document", {}, common, 0, {}, "ArrowLeft", 0, {}, {"At the start"}},
      {"Right in an empty document", {}, common, 0, {}, "ArrowRight", 0, {}, {"At the end"}},
      {"Shift+Left at 0 leaves no selection", {}, common, 0, {}, "Shift+ArrowLeft", 0, {}, {"At the start"}},
      {"Shift+Right at the end", quarters(2), common, 2, {}, "Shift+ArrowRight", 2, {}, {"At the end"}},
      {"Right and Left", quarters(3), common, 1, {}, "ArrowRight ArrowRight ArrowLeft", 2, {}, {}},
      {"Right stops at the end", quarters(2), common, 1, {}, "ArrowRight ArrowRight", 2, {}, {"At the end"}},
      {"Shift+Right twice",
       quarters(4),
       common,
       1,
       {},
       "Shift+ArrowRight Shift+ArrowRight",
       3,
       EntryRange{1, 3},
       {}},
      {"Shift+Right then Shift+Left leaves none",
       quarters(4),
       common,
       1,
       {},
       "Shift+ArrowRight Shift+ArrowLeft",
       1,
       {},
       {}},
      {"a selection grows past its anchor the other way",
       quarters(4),
       common,
       2,
       {},
       "Shift+ArrowRight Shift+ArrowLeft Shift+ArrowLeft",
       1,
       EntryRange{1, 2},
       {}},
      {"a refused selection move keeps the selection",
       quarters(3),
       common,
       2,
       1,
       "Shift+ArrowRight Shift+ArrowRight",
       3,
       EntryRange{1, 3},
       {"At the end"}},
      // Left clears the selection and moves from the cursor, not the edge.
      {"Left with a selection", quarters(5), common, 3, 1, "ArrowLeft", 2, {}, {}},
      {"Right with a selection", quarters(5), common, 1, 3, "ArrowRight", 2, {}, {}},
      {"Left at 0 still clears the selection",
       quarters(3),
       common,
       0,
       2,
       "ArrowLeft",
       0,
       {},
       {"At the start"}},
      {"held Left repeats", quarters(3), common, 3, {}, "ArrowLeft Repeat+ArrowLeft", 1, {}, {}},
  });
}

// The stroke extends the selection to the next or previous bar start, with the end of the document
// as the last stop. From entry 5 of ten, going right stops at 8, then 10, and then is refused;
// going left stops at 4, the start of its own bar, and only from there at 0.
TEST(CursorMoves, ByBarOverBarStarts) {
  const TimeSignature common{4, 4};
  // Bars start at entries 0, 4 and 8; the document ends at 10.
  const std::vector<TabEntry> ten = quarters(10);
  // In 2/4 the whole note (entry 1) fills bar 1 and begins no bar of its
  // own: bar starts 0, 2 (bar 2) and 3 (bar 3).
  const std::vector<TabEntry> spanning = {hit(4), hit(1), hit(4), hit(4)};
  // In the spanning rows entry 2 begins one beat into bar 2, because the whole note runs from beat
  // 1 to beat 5. It still counts as that bar's start, being the first entry to begin in it.
  runMoves({
      {"empty: right", {}, common, 0, {}, "Ctrl+Shift+ArrowRight", 0, {}, {"At the end"}},
      {"empty: left", {}, common, 0, {}, "Ctrl+Shift+ArrowLeft", 0, {}, {"At the start"}},
      {"from the middle of a bar to the next",
       ten,
       common,
       5,
       {},
       "Ctrl+Shift+ArrowRight",
       8,
       EntryRange{5, 8},
       {}},
      {"from the last bar to the end, then refused",
       ten,
       common,
       5,
       {},
       "Ctrl+Shift+ArrowRight Ctrl+Shift+ArrowRight Ctrl+Shift+ArrowRight",
       10,
       EntryRange{5, 10},
       {"At the end"}},
      {"left from the middle of a bar to its start",
       ten,
       common,
       5,
       {},
       "Ctrl+Shift+ArrowLeft",
       4,
       EntryRange{4, 5},
       {}},
      {"left from a bar start to the one before",
       ten,
       common,
       4,
       {},
       "Ctrl+Shift+ArrowLeft",
       0,
       EntryRange{0, 4},
       {}},
      {"left at 0", ten, common, 0, {}, "Ctrl+Shift+ArrowLeft", 0, {}, {"At the start"}},
      {"back onto the anchor leaves none",
       ten,
       common,
       4,
       {},
       "Ctrl+Shift+ArrowRight Ctrl+Shift+ArrowLeft",
       4,
       {},
       {}},
      {"an existing anchor stays", ten, common, 6, 2, "Ctrl+Shift+ArrowRight", 8, EntryRange{2, 8}, {}},
      {"a note across a bar is passed over",
       spanning,
       {2, 4},
       1,
       {},
       "Ctrl+Shift+ArrowRight",
       2,
       EntryRange{1, 2},
       {}},
      {"and left past it", spanning, {2, 4}, 2, {}, "Ctrl+Shift+ArrowLeft", 0, EntryRange{0, 2}, {}},
  });
}

// On this platform Meta does what Ctrl does in the rows above. With six quarters the second bar
// starts at entry 4, so the move from 1 selects {1, 4}.
TEST(CursorMoves, TheMacCommandKeySelectsBars) {
  EditorEngine e(test::startingWith(docWith(quarters(6)), "mac"));
  e.cursor = 1;
  EXPECT_EQ(press(e, "Meta+Shift+ArrowRight"), Notices{});
  // The extra parentheses keep the macro from splitting its argument at the comma inside the
  // braces.
  EXPECT_EQ(e.selection(), (EntryRange{1, 4}));
}

// Neighbouring strings here are 5 semitones apart, so moving up takes 5 from the fret and moving
// down adds 5. Fret 7 of E is 28 + 7 = 35 = 33 + 2, fret 2 of A. Fret 2 of E would need fret -3,
// and fret 22 of A would need fret 27, so both are refused.
TEST(StringMoves, KeepThePitchOrRefuse) {
  // A standard bass: E 28, A 33, D 38, G 43.
  struct Case {
    const char* what;
    TabEntry before;
    const char* key;
    std::optional<TabNote> after;  // none: refused
    const char* refusal;
  };
  TabNote fingered = note(1, 5, {"slide", "vibrato"});
  fingered.lf = 2;
  fingered.rf = "i";
  fingered.bend = 2;
  fingered.tied = true;
  // A copy, so that only string and fret may differ after the move: 33 + 5 = 28 + 10 = 38.
  TabNote fingeredDown = fingered;
  fingeredDown.string = 0;
  fingeredDown.fret = 10;
  const std::vector<Case> cases = {
      {"Up from fret 7 of E", entry(4, {note(0, 7)}), "ArrowUp", note(1, 2), ""},
      {"Up from fret 2 of E", entry(4, {note(0, 2)}), "ArrowUp", {}, "Out of range on the A string"},
      {"Down from fret 0 of A", entry(4, {note(1, 0)}), "ArrowDown", note(0, 5), ""},
      {"Down from fret 22 of A", entry(4, {note(1, 22)}), "ArrowDown", {}, "Out of range on the E string"},
      {"Down on the lowest string", entry(4, {note(0, 3)}), "ArrowDown", {}, "No lower string"},
      {"Up on the highest string", entry(4, {note(3, 3)}), "ArrowUp", {}, "No higher string"},
      {"a chord", entry(4, {note(0, 3), note(1, 5)}), "ArrowUp", {}, "Chords can't move strings yet"},
      {"a rest", entry(4), "ArrowUp", {}, "No note to move"},
      {"a bar-repeat sign", test::barRepeat(1), "ArrowDown", {}, "No note to move"},
      {"everything but the place stays", entry(4, {fingered}), "ArrowDown", fingeredDown, ""},
  };
  for (const Case& c : cases) {
    // The entry under test is entry 1, just before cursor 2. The anchor at 0 adds a selection that
    // must survive both a move and a refusal.
    const TabDocument doc = docWith({hit(4), c.before, hit(2)});
    EditorEngine e(test::startingWith(doc));
    e.cursor = 2;
    e.anchor = 0;
    const Notices notices = press(e, c.key);
    EXPECT_EQ(e.cursor, 2) << c.what;
    EXPECT_EQ(e.selection(), (EntryRange{0, 2})) << c.what;
    if (!c.after) {
      EXPECT_EQ(notices, Notices{c.refusal}) << c.what;
      EXPECT_EQ(e.doc, doc) << c.what;
      EXPECT_TRUE(e.undoStack.empty()) << c.what;
      continue;
    }
    EXPECT_EQ(notices, Notices{}) << c.what;
    // Built from the entry before the move with just its notes replaced, so a changed duration or
    // mark would fail the comparison too.
    TabEntry moved = c.before;
    moved.notes = {*c.after};
    EXPECT_EQ(e.entries()[1], moved) << c.what;
    EXPECT_EQ(e.undoStack.size(), 1u) << c.what;
    EXPECT_TRUE(e.dirty) << c.what;
  }
}

// The target is the entry before the cursor, not the one at it, so at cursor 0 even a document
// with a note has nothing to move.
TEST(StringMoves, NothingBeforeTheCursor) {
  EditorEngine e(test::startingWith(docWith({hit(4)})));
  e.cursor = 0;
  EXPECT_EQ(press(e, "ArrowUp"), Notices{"No note to move"});
  EditorEngine empty;
  EXPECT_EQ(press(empty, "ArrowDown"), Notices{"No note to move"});
}

TEST(StringMoves, FollowTheTuningsPitches) {
  // Drop D: the low string is D 26, so fret 7 of A (40) is fret 14 of D.
  EditorEngine e(test::startingWith(test::docOn("bass-drop-d", {entry(4, {note(1, 7)})})));
  e.cursor = 1;
  // The low pair of strings is 7 semitones apart here, so a fixed shift of 5 frets would fail.
  // Pitch 40 goes to fret 14 of D, back to fret 7 of A, then to fret 2 of the string at 38.
  EXPECT_EQ(press(e, "ArrowDown ArrowUp ArrowUp"), Notices{});
  EXPECT_EQ(e.entries()[0].notes, (std::vector<TabNote>{note(2, 2)}));
  // Each successful press is an undo step of its own; repeated moves aren't merged.
  EXPECT_EQ(e.undoStack.size(), 3u);
}

}  // namespace
}  // namespace brindlet
