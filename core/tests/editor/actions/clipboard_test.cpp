/*
 * Drives an EditorEngine with scripted key presses and checks deleting, copying, pasting and
 * duplicating entries. Tests set the cursor and anchor directly, press keys, then compare the
 * notices, entries, cursor and undo stack. Cursor and anchor are positions between entries, and
 * the selection is the half-open range between them, whichever comes first. Bar marks belong to
 * places in the document, so copied entries leave theirs behind and deletion passes them on.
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
using test::note;
using test::Notices;
using test::press;
using test::repeatStartMarks;
using test::section;
using test::sectionMarks;
using test::withMarks;

// A quarter note at this fret on the E string: entries told apart by fret.
TabEntry at(int fret) { return entry(4, {note(0, fret)}); }

// An entry without notes gives -1, which keeps the list aligned with entry indexes. Just the first
// note of an entry is read.
std::vector<int> fretsOf(const EditorEngine& e) {
  std::vector<int> out;
  for (const TabEntry& x : e.entries()) out.push_back(x.notes.empty() ? -1 : x.notes[0].fret);
  return out;
}

TEST(Backspace, DeletesTheSelectionOrTheEntryBefore) {
  struct Case {
    const char* what;
    int cursor;
    std::optional<int> anchor;
    bool insertMode;
    std::vector<int> frets;
    int cursorAfter;
  };
  // With the cursor at 1 and the anchor at 3, entries 1 and 2 go, which hold frets 2 and 3. The
  // cursor ends at the lower edge of the selection on either side.
  const std::vector<Case> cases = {
      {"the entry before the cursor", 3, {}, false, {1, 2, 4, 5}, 2},
      {"at the end", 5, {}, false, {1, 2, 3, 4}, 4},
      {"a selection, anchor after the cursor", 1, 3, false, {1, 4, 5}, 1},
      {"a selection, anchor before the cursor", 4, 2, true, {1, 2, 5}, 2},
      {"everything", 5, 0, false, {}, 0},
  };
  for (const Case& c : cases) {
    EditorEngine e(test::startingWith(docWith({at(1), at(2), at(3), at(4), at(5)})));
    e.cursor = c.cursor;
    e.anchor = c.anchor;
    e.insertMode = c.insertMode;
    EXPECT_EQ(press(e, "Backspace"), Notices{}) << c.what;
    EXPECT_EQ(fretsOf(e), c.frets) << c.what;
    EXPECT_EQ(e.cursor, c.cursorAfter) << c.what;
    EXPECT_EQ(e.selection(), std::nullopt) << c.what;
    EXPECT_EQ(e.undoStack.size(), 1u) << c.what;
    // One undo step covers the whole selection and remembers the cursor from before the deletion.
    EXPECT_EQ(e.undoStack.back().cursor, c.cursor) << c.what;
  }
}

TEST(Backspace, HeldKeepsDeletingAndStopsAtTheStart) {
  EditorEngine e(test::startingWith(docWith({at(1), at(2)})));
  e.cursor = 2;
  // Two presses empty the document and the third just gives the notice. Repeats are not merged, so
  // there are two undo steps, and the failed press adds none.
  EXPECT_EQ(press(e, "Backspace Repeat+Backspace Repeat+Backspace"), Notices{"Nothing to delete"});
  EXPECT_EQ(e.entryCount(), 0);
  EXPECT_EQ(e.undoStack.size(), 2u);
  EditorEngine empty;
  EXPECT_EQ(press(empty, "Backspace"), Notices{"Nothing to delete"});
  EXPECT_TRUE(empty.undoStack.empty());
  EXPECT_FALSE(empty.dirty);
}

TEST(Backspace, CarriesBarMarksOn) {
  // Bar 0: entries 0-3; bar 1 begins at entry 4 with a section.
  std::vector<TabEntry> entries = {at(0), at(1), at(2), at(3), withMarks(at(4), sectionMarks("Verse")),
                                   at(5)};
  {
    EditorEngine e(test::startingWith(docWith(entries)));
    // Backspace at 5 removes the marked entry 4. The entry with fret 5 slides into index 4 and
    // must take over the section, or Verse would be lost.
    e.cursor = 5;
    press(e, "Backspace");
    ASSERT_TRUE(e.entries()[4].marks);
    EXPECT_EQ(e.entries()[4].marks->section->label, "Verse");
  }
  {
    // The last entries go: their marks move back without the section.
    BarMarks both = sectionMarks("Outro");
    both.repeatStart = true;
    entries[4] = withMarks(at(4), both);
    EditorEngine e(test::startingWith(docWith(entries)));
    // Entries 4 and 5 go together and nothing follows them to take the marks, so the repeat start
    // lands on entry 3.
    e.cursor = 6;
    e.anchor = 4;
    press(e, "Backspace");
    ASSERT_EQ(e.entryCount(), 4);
    EXPECT_EQ(e.entries()[3].marks, repeatStartMarks());
  }
}

TEST(Clipboard, CopyChangesNothingButTheClipboard) {
  EditorEngine e(test::startingWith(docWith({withMarks(at(1), repeatStartMarks()), at(2), at(3)})));
  e.cursor = 0;
  EXPECT_EQ(press(e, "Ctrl+KeyC"), Notices{"Nothing selected"});
  EXPECT_FALSE(e.clipboard);
  e.anchor = 2;
  EXPECT_EQ(press(e, "Ctrl+KeyC"), Notices{});
  // The first copied entry had a repeat start in the document; the clipboard holds it without
  // marks.
  EXPECT_EQ(e.clipboard, (std::vector<TabEntry>{at(1), at(2)}));
  EXPECT_EQ(e.selection(), (EntryRange{0, 2}));
  EXPECT_TRUE(e.undoStack.empty());
  EXPECT_FALSE(e.dirty);
}

// Paste replaces as many entries as the clipboard holds and appends what runs past the end. At 4,
// one entry is replaced and two are added. The cursor moves behind the pasted entries, so a second
// paste continues there: from 0, the first fills 0 to 2 and the second fills 3 and 4 and adds one.
TEST(Clipboard, PasteWritesOverFromTheCursor) {
  struct Case {
    const char* what;
    int cursor;
    std::optional<int> anchor;
    bool insertMode;
    const char* script;
    std::vector<int> frets;
    int cursorAfter;
  };
  // The document is 1 2 3 4 5 and the clipboard 7 8 9.
  const std::vector<Case> cases = {
      {"at 1", 1, {}, false, "Ctrl+KeyV", {1, 7, 8, 9, 5}, 4},
      {"also in insert mode", 1, {}, true, "Ctrl+KeyV", {1, 7, 8, 9, 5}, 4},
      {"at the end it lengthens", 5, {}, false, "Ctrl+KeyV", {1, 2, 3, 4, 5, 7, 8, 9}, 8},
      {"over the end", 4, {}, false, "Ctrl+KeyV", {1, 2, 3, 4, 7, 8, 9}, 7},
      {"twice", 0, {}, false, "Ctrl+KeyV Ctrl+KeyV", {7, 8, 9, 7, 8, 9}, 6},
      {"at the cursor, not the selection, which goes", 2, 0, false, "Ctrl+KeyV", {1, 2, 7, 8, 9}, 5},
  };
  for (const Case& c : cases) {
    EditorEngine e(test::startingWith(docWith({at(1), at(2), at(3), at(4), at(5)})));
    e.clipboard = std::vector<TabEntry>{at(7), at(8), at(9)};
    e.cursor = c.cursor;
    e.anchor = c.anchor;
    e.insertMode = c.insertMode;
    EXPECT_EQ(press(e, c.script), Notices{}) << c.what;
    EXPECT_EQ(fretsOf(e), c.frets) << c.what;
    EXPECT_EQ(e.cursor, c.cursorAfter) << c.what;
    EXPECT_EQ(e.selection(), std::nullopt) << c.what;
    EXPECT_TRUE(e.dirty) << c.what;
  }
}

TEST(Clipboard, PastedEntriesTakeTheMarksWhereTheyLand) {
  EditorEngine e(test::startingWith(docWith({at(1), at(2), withMarks(at(3), sectionMarks("Verse")), at(4)})));
  e.pendingSection = section("Bridge");
  // Copy the marked entry and the one after it, paste them at 1.
  e.cursor = 4;
  e.anchor = 2;
  press(e, "Ctrl+KeyC");
  EXPECT_FALSE((*e.clipboard)[0].marks);
  e.cursor = 1;
  press(e, "Ctrl+KeyV");
  // Frets 3 and 4 overwrite entries 1 and 2. Verse stays at index 2, which now holds fret 4, and
  // does not travel with the note it was copied from.
  EXPECT_EQ(fretsOf(e), (std::vector<int>{1, 3, 4, 4}));
  EXPECT_FALSE(e.entries()[1].marks);
  EXPECT_EQ(e.entries()[2].marks, sectionMarks("Verse"));
  // Pasting at the end attaches no pending section either.
  e.cursor = 4;
  press(e, "Ctrl+KeyV");
  EXPECT_EQ(e.entryCount(), 6);
  EXPECT_FALSE(e.entries()[4].marks);
  EXPECT_TRUE(e.pendingSection);
}

TEST(Clipboard, PasteNeedsACopyAndOutlivesADocument) {
  EditorEngine e(test::startingWith(docWith({at(1), at(2)})));
  EXPECT_EQ(press(e, "Ctrl+KeyV"), Notices{"Nothing to paste"});
  EXPECT_TRUE(e.undoStack.empty());
  e.cursor = 2;
  e.anchor = 0;
  press(e, "Ctrl+KeyC");
  // Loading another document must leave the clipboard in place, so that entries can be carried
  // from one document to the next.
  e.load(newDocument());
  EXPECT_EQ(press(e, "Ctrl+KeyV"), Notices{});
  EXPECT_EQ(fretsOf(e), (std::vector<int>{1, 2}));
  // The clipboard is a copy: the pasted entries can change, it does not.
  press(e, "KeyX");
  EXPECT_EQ(e.clipboard, (std::vector<TabEntry>{at(1), at(2)}));
  // One undo takes back the KeyX change and the other the paste, leaving the new document empty
  // again.
  press(e, "Ctrl+KeyZ Ctrl+KeyZ");
  EXPECT_EQ(e.entryCount(), 0);
}

TEST(Clipboard, DuplicateSelectsTheCopy) {
  EditorEngine e(test::startingWith(docWith({at(1), withMarks(at(2), repeatStartMarks()), at(3), at(4)})));
  EXPECT_EQ(press(e, "Ctrl+KeyD"), Notices{"Nothing selected"});
  EXPECT_TRUE(e.undoStack.empty());
  e.cursor = 3;
  e.anchor = 1;
  EXPECT_EQ(press(e, "Ctrl+KeyD"), Notices{});
  // Duplicate inserts the copy right behind the selection and overwrites nothing: entries 1 and 2
  // are repeated at 3 and 4, and fret 4 moves along. The copy has no repeat start, which would
  // otherwise occur twice.
  EXPECT_EQ(fretsOf(e), (std::vector<int>{1, 2, 3, 2, 3, 4}));
  EXPECT_FALSE(e.entries()[3].marks);
  EXPECT_EQ(e.selection(), (EntryRange{3, 5}));
  EXPECT_EQ(e.cursor, 5);
  // The copy is selected, so the next press copies the copy; the clipboard
  // is not touched.
  EXPECT_EQ(press(e, "Ctrl+KeyD"), Notices{});
  EXPECT_EQ(fretsOf(e), (std::vector<int>{1, 2, 3, 2, 3, 2, 3, 4}));
  EXPECT_EQ(e.selection(), (EntryRange{5, 7}));
  EXPECT_FALSE(e.clipboard);
  // Just the two successful presses count; the one without a selection left no undo step.
  EXPECT_EQ(e.undoStack.size(), 2u);
  press(e, "Ctrl+KeyZ");
  EXPECT_EQ(fretsOf(e), (std::vector<int>{1, 2, 3, 2, 3, 4}));
}

}  // namespace
}  // namespace brindlet
