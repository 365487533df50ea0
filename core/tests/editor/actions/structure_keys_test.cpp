/*
 * Exercises the keys that put marks on whole bars: endings, bar-repeat signs and the count of a
 * repeat. The documents are mostly whole notes, one to a bar, so an entry's index is also its
 * bar's index. The target is the selected bars or, without a selection, the bar of the entry
 * before the cursor. Endings and signs are edits with one undo step each, while the repeat key
 * just opens an input field. A refusal gives a notice and leaves the document and the undo stack
 * as they were.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "document/layout.h"
#include "editor/engine/engine.h"
#include "tests/builders.h"
#include "tests/engine_builders.h"

namespace brindlet {
namespace {

using test::docWith;
using test::hit;
using test::Notices;
using test::press;
using test::wholeBars;
using test::withMarks;

// The end value is how often the repeat is played and belongs on its last bar; empty means that no
// repeat closes there.
BarMarks repeatMarks(bool start, std::optional<int> end) {
  BarMarks m;
  m.repeatStart = start;
  m.repeatEnd = end;
  return m;
}

// Four bars of whole notes with a repeat over bars 0-1 played `count` times.
TabDocument repeatedTwoOfFour(int count = 3) {
  std::vector<TabEntry> entries = wholeBars(4);
  entries[0] = withMarks(hit(1), repeatMarks(true, {}));
  entries[1] = withMarks(hit(1), repeatMarks(false, count));
  return docWith(entries);
}

// The repeat key normally opens a field, so its refusal must also leave the field closed.
TEST(StructureKeys, AnEmptyDocumentHasNothingToMark) {
  EditorEngine e;
  EXPECT_EQ(press(e, "Ctrl+KeyE"), Notices{"Nothing to mark"});
  EXPECT_EQ(press(e, "Ctrl+Shift+KeyD"), Notices{"Nothing to repeat"});
  EXPECT_EQ(press(e, "Ctrl+KeyR"), Notices{"Nothing to repeat"});
  EXPECT_FALSE(e.field);
  EXPECT_TRUE(e.undoStack.empty());
  EXPECT_FALSE(e.dirty);
}

// With a repeat played 3 times, an ending on its last bar serves passes 1 and 2, and one on the
// bar after it serves pass 3. Cursor 2 targets bar 1, the last of the repeat; anchor 2 with cursor
// 4 targets bars 2 and 3, and both get the last ending.
TEST(StructureKeys, EndingsOnTheTargetBars) {
  struct Case {
    const char* what;
    int cursor;
    std::optional<int> anchor;
    Notices notices;
    std::vector<std::optional<Ending>> endings;  // of bars 0 to 3
  };
  const std::vector<Case> cases = {
      {"the last bar of the repeat", 2, {}, {"Ending 1\u20132"}, {{}, Ending::first, {}, {}}},
      {"right after it", 3, {}, {"Ending 3"}, {{}, {}, Ending::last, {}}},
      {"a selection over the bar after it", 4, 2, {"Ending 3"}, {{}, {}, Ending::last, Ending::last}},
      {"elsewhere",
       4,
       {},
       {"An ending goes on the last bars of a repeat, or right after it"},
       {{}, {}, {}, {}}},
      {"cursor 0 aims at the first bar",
       0,
       {},
       {"An ending goes on the last bars of a repeat, or right after it"},
       {{}, {}, {}, {}}},
  };
  for (const Case& c : cases) {
    EditorEngine e(test::startingWith(repeatedTwoOfFour()));
    e.cursor = c.cursor;
    e.anchor = c.anchor;
    // Taken before the press, since the selection must come through unchanged.
    const std::optional<EntryRange> selected = e.selection();
    EXPECT_EQ(press(e, "Ctrl+KeyE"), c.notices) << c.what;
    std::vector<std::optional<Ending>> endings;
    // Reads the endings bar by bar from the layout, so the comparison also requires exactly four
    // bars.
    for (const LayoutBar& bar : layoutBars(e.doc).bars) endings.push_back(bar.ending);
    EXPECT_EQ(endings, c.endings) << c.what;
    EXPECT_EQ(e.cursor, c.cursor) << c.what;
    EXPECT_EQ(e.selection(), selected) << c.what;
    // Four empty endings mark a refused row. The others expect a single undo step, even where two
    // bars are marked at once.
    const bool refused = c.endings == std::vector<std::optional<Ending>>(4);
    EXPECT_EQ(e.undoStack.size(), refused ? 0u : 1u) << c.what;
  }
}

// Played twice, the repeat leaves just pass 1 for the first ending. Removing that ending must keep
// the repeat marks on the same bar, and is itself an edit, hence two undo steps.
TEST(StructureKeys, ASecondEndingKeyRemovesIt) {
  EditorEngine e(test::startingWith(repeatedTwoOfFour(2)));
  e.cursor = 2;
  EXPECT_EQ(press(e, "Ctrl+KeyE"), Notices{"Ending 1"});
  EXPECT_EQ(press(e, "Ctrl+KeyE"), Notices{"Ending removed"});
  EXPECT_EQ(e.doc, repeatedTwoOfFour(2));
  EXPECT_EQ(e.undoStack.size(), 2u);
}

// Digit5 makes the one real edit. If either refusal pushed a step, the single Ctrl+KeyZ would undo
// that instead and the document would not return to its first state.
TEST(StructureKeys, ARefusalLeavesNoUndoStep) {
  EditorEngine e(test::startingWith(docWith({hit(4)})));
  press(e, "Digit5");
  EXPECT_EQ(press(e, "Ctrl+KeyE"), Notices{"An ending goes on the last bars of a repeat, or right after it"});
  EXPECT_EQ(press(e, "Ctrl+Shift+KeyD"), Notices{"Bar 1 isn't complete"});
  EXPECT_EQ(e.undoStack.size(), 1u);
  press(e, "Ctrl+KeyZ");
  EXPECT_EQ(e.doc, docWith({hit(4)}));
}

// The sign goes in right after the last target bar: cursor 1 targets bar 0, so the sign becomes
// entry 1, and anchor 0 with cursor 2 targets bars 0 and 1, so it becomes entry 2.
TEST(StructureKeys, BarRepeatSignsGoAfterTheTargetBars) {
  struct Case {
    const char* what;
    int cursor;
    std::optional<int> anchor;
    Notices notices;
    std::optional<int> signAt;  // where the sign went, none when refused
    // How many bars the sign repeats; unused in refused rows.
    int bars;
  };
  // Bars 0 to 2 are whole notes; bar 3 holds one quarter note.
  const std::vector<Case> cases = {
      {"one bar, cursor inside it", 1, {}, {"Bar repeated"}, 1, 1},
      {"the last complete bar", 3, {}, {"Bar repeated"}, 3, 1},
      {"two selected bars", 2, 0, {"Two bars repeated"}, 2, 2},
      {"three bars", 3, 0, {"Select one or two bars to repeat"}, {}, 0},
      {"the incomplete bar", 4, {}, {"Bar 4 isn't complete"}, {}, 0},
  };
  for (const Case& c : cases) {
    std::vector<TabEntry> entries = wholeBars(3);
    entries.push_back(hit(4));
    const TabDocument doc = docWith(entries);
    EditorEngine e(test::startingWith(doc));
    e.cursor = c.cursor;
    e.anchor = c.anchor;
    EXPECT_EQ(press(e, "Ctrl+Shift+KeyD"), c.notices) << c.what;
    if (!c.signAt) {
      EXPECT_EQ(e.doc, doc) << c.what;
      EXPECT_EQ(e.cursor, c.cursor) << c.what;
      EXPECT_TRUE(e.undoStack.empty()) << c.what;
      continue;
    }
    // Four entries and the sign. An ASSERT, because the next check indexes into the entries.
    ASSERT_EQ(e.entryCount(), 5) << c.what;
    EXPECT_EQ(e.entries()[static_cast<std::size_t>(*c.signAt)], test::barRepeat(c.bars)) << c.what;
    EXPECT_EQ(e.cursor, *c.signAt + 1) << c.what;
    EXPECT_EQ(e.selection(), std::nullopt) << c.what;
    ASSERT_EQ(e.undoStack.size(), 1u) << c.what;
    // The undo step holds the cursor from before the press, not the one after the sign.
    EXPECT_EQ(e.undoStack.back().cursor, c.cursor) << c.what;
  }
}

// The sign leaves the cursor behind itself, so Digit3 appends entry 3 instead of overwriting the
// sign at entry 2.
TEST(StructureKeys, TheNextNoteFollowsTheSign) {
  EditorEngine e(test::startingWith(docWith(wholeBars(2))));
  e.cursor = 2;
  press(e, "Ctrl+Shift+KeyD Digit3");
  ASSERT_EQ(e.entryCount(), 4);
  EXPECT_TRUE(e.entries()[2].barRepeat);
  EXPECT_EQ(e.entries()[3].notes[0].fret, 3);
  EXPECT_EQ(e.cursor, 4);
}

// A bare cursor in any bar of a repeat picks the whole repeat, but a selection must match its bars
// exactly: anchor 0 with cursor 1 covers just bar 0 and is refused. An existing repeat brings its
// count of 3 into the field, and a new one starts at 2. The bar range includes its last bar, so
// {2, 2} is one bar, unlike an EntryRange.
TEST(RepeatKey, OpensTheCountFieldOnANewOrAnExistingRepeat) {
  struct Case {
    const char* what;
    int cursor;
    std::optional<int> anchor;
    Notices notices;
    // Empty when the key is refused and no field opens.
    std::optional<CountField> field;
  };
  const char* const editing = "Repeat count: type a number and Return; 1 removes the repeat";
  const char* const opening = "Repeat count: type a number and Return";
  const std::vector<Case> cases = {
      {"inside the repeat", 1, {}, {editing}, CountField{{0, 1}, "", 3, true}},
      {"its second bar", 2, {}, {editing}, CountField{{0, 1}, "", 3, true}},
      {"a selection of exactly its bars", 2, 0, {editing}, CountField{{0, 1}, "", 3, true}},
      {"a selection of one of its bars overlaps it", 1, 0, {"Repeats can't overlap"}, {}},
      {"a bar after it", 3, {}, {opening}, CountField{{2, 2}, "", 2, false}},
      {"two bars after it", 4, 2, {opening}, CountField{{2, 3}, "", 2, false}},
      {"bars across its end", 3, 1, {"Repeats can't overlap"}, {}},
  };
  for (const Case& c : cases) {
    EditorEngine e(test::startingWith(repeatedTwoOfFour()));
    e.cursor = c.cursor;
    e.anchor = c.anchor;
    EXPECT_EQ(press(e, "Ctrl+KeyR"), c.notices) << c.what;
    if (c.field) {
      // Stops the test before an empty field is dereferenced on the next line.
      ASSERT_TRUE(e.field) << c.what;
      EXPECT_EQ(std::get<CountField>(*e.field), *c.field) << c.what;
    } else {
      EXPECT_FALSE(e.field) << c.what;
    }
    // Opening the field is not an edit, even for bars that have no repeat yet.
    EXPECT_TRUE(e.undoStack.empty()) << c.what;
  }
}

}  // namespace
}  // namespace brindlet
