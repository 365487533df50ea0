/*
 * Checks the undo history. A change runs inside commit or docChange, or a handler records its own
 * copy with pushUndo; a recorded step holds the document and cursor of before and empties the redo
 * stack. Undo and redo then move steps between the two stacks, clear the selection and mark the
 * document as changed. An operation that refuses in docChange must leave the document, both stacks
 * and the dirty flag as they were.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "editor/engine/engine.h"
#include "tests/builders.h"
#include "tests/engine_builders.h"

namespace brindlet {
namespace {

using test::docWith;
using test::hit;
using test::note;

// Appends a note at the cursor end, as entering notes at the end would.
void typeNote(EditorEngine& e, int fret) {
  // commit keeps the document and cursor before it runs the lambda. Moving the cursor inside is
  // therefore what lets undo put it back where it stood.
  e.commit([&e, fret] {
    e.entries().push_back(test::entry(4, {note(0, fret)}));
    e.cursor = e.entryCount();
    e.anchor.reset();
  });
}

TEST(EngineHistory, CommitRecordsTheDocumentAndCursorOfBefore) {
  EditorEngine e;
  typeNote(e, 3);
  typeNote(e, 5);
  ASSERT_EQ(e.undoStack.size(), 2u);
  // The second step was recorded after the first note: one entry, with the cursor behind it at 1.
  EXPECT_EQ(e.undoStack[1].cursor, 1);
  EXPECT_EQ(e.undoStack[1].doc.tracks[0].entries.size(), 1u);
  EXPECT_TRUE(e.dirty);
}

TEST(EngineHistory, CommitRecordsAStepEvenWhenNothingChanged) {
  EditorEngine e(test::startingWith(docWith({hit(4)})));
  const TabDocument before = e.doc;
  // Stacking the same fret over the same string changes nothing, yet it is a step.
  e.commit([&e] { e.entries().mut(0).notes[0].fret = 0; });
  EXPECT_EQ(e.doc, before);
  EXPECT_EQ(e.undoStack.size(), 1u);
  EXPECT_TRUE(e.dirty);
}

TEST(EngineHistory, UndoAndRedoRestoreDocumentAndCursor) {
  EditorEngine e;
  typeNote(e, 3);
  const TabDocument one = e.doc;
  typeNote(e, 5);
  const TabDocument two = e.doc;
  // Clears the flag so that the dirty state seen after the undo can only come from the undo.
  e.markSaved();
  e.anchor = 0;

  e.undo();
  EXPECT_EQ(e.doc, one);
  EXPECT_EQ(e.cursor, 1);
  EXPECT_EQ(e.anchor, std::nullopt) << "undo clears the selection";
  EXPECT_TRUE(e.dirty);

  e.undo();
  EXPECT_EQ(e.doc, newDocument());
  EXPECT_EQ(e.cursor, 0);

  e.anchor = 0;
  e.cursor = 0;
  e.redo();
  EXPECT_EQ(e.doc, one);
  EXPECT_EQ(e.cursor, 1);
  EXPECT_EQ(e.anchor, std::nullopt);
  e.redo();
  EXPECT_EQ(e.doc, two);
  EXPECT_EQ(e.cursor, 2);
  EXPECT_TRUE(e.redoStack.empty());
  EXPECT_EQ(e.undoStack.size(), 2u);
  EXPECT_TRUE(e.notices.empty());
}

// The flag records that something changed since saving; it is not found by comparing documents.
// Here the document equals the saved one again and still counts as changed.
TEST(EngineHistory, UndoBackToTheSavedStateStillLeavesDirty) {
  EditorEngine e;
  typeNote(e, 3);
  e.markSaved();
  typeNote(e, 5);
  e.undo();
  EXPECT_TRUE(e.dirty);
}

TEST(EngineHistory, UndoRestoresTheCursorOfBeforeTheEdit) {
  EditorEngine e(test::startingWith(docWith({hit(4), hit(4), hit(4)})));
  e.cursor = 1;
  // An edit that moves the cursor: deleting the entry before it.
  e.commit([&e] {
    e.entries().erase(0);
    e.cursor = 0;
  });
  e.undo();
  // The edit left the cursor at 0, which also fits the restored document, so 1 can only come from
  // the recorded step.
  EXPECT_EQ(e.cursor, 1);
  EXPECT_EQ(e.entryCount(), 3);
}

TEST(EngineHistory, TheRestoredCursorIsClampedToTheShorterDocument) {
  EditorEngine e(test::startingWith(docWith({hit(4), hit(4), hit(4), hit(4), hit(4)})));
  e.cursor = 5;
  // A handler that took its own copy may record it with a cursor of its choosing.
  e.pushUndo(docWith({hit(4), hit(4)}), 5);
  e.undo();
  EXPECT_EQ(e.entryCount(), 2);
  // The step says 5 but its document has two entries, so the cursor stops behind the last, at 2.
  // Unclamped, it would point past the end.
  EXPECT_EQ(e.cursor, 2);
}

TEST(EngineHistory, ANewEditEmptiesRedo) {
  EditorEngine e;
  typeNote(e, 3);
  e.undo();
  typeNote(e, 7);
  const TabDocument now = e.doc;
  // Cleared by hand, so that a refused redo that marked the document as changed would show below.
  e.dirty = false;
  const std::vector<std::string> answer = e.runInput([&e] { e.redo(); });
  EXPECT_EQ(answer, std::vector<std::string>{"Nothing to redo"});
  EXPECT_EQ(e.doc, now);
  EXPECT_FALSE(e.dirty);
}

TEST(EngineHistory, EmptyHistoryIsRefusedAndChangesNothing) {
  EditorEngine e(test::startingWith(docWith({hit(4), hit(4)})));
  e.cursor = 2;
  e.anchor = 0;
  EXPECT_EQ(e.runInput([&e] { e.undo(); }), std::vector<std::string>{"Nothing to undo"});
  EXPECT_EQ(e.runInput([&e] { e.redo(); }), std::vector<std::string>{"Nothing to redo"});
  EXPECT_EQ(e.selection(), (EntryRange{0, 2})) << "a refused undo keeps the selection";
  EXPECT_FALSE(e.dirty);
}

TEST(EngineHistory, PushUndoTakesTheCurrentCursorByDefault) {
  EditorEngine e(test::startingWith(docWith({hit(4), hit(4)})));
  e.cursor = 1;
  typeNote(e, 1);
  e.undo();
  ASSERT_EQ(e.redoStack.size(), 1u);
  e.cursor = 2;
  e.pushUndo(e.doc);
  EXPECT_EQ(e.undoStack.back().cursor, 2);
  EXPECT_TRUE(e.redoStack.empty());
  EXPECT_TRUE(e.dirty);
}

// docChange reads ok and notice from whatever type the operation returns. The notice is optional
// here and a plain string in a later test, so both forms must work.
struct Result {
  bool ok = false;
  std::optional<std::string> notice;
};

TEST(EngineHistory, DocChangeRecordsASuccessAndAddsItsNotice) {
  EditorEngine e(test::startingWith(docWith({hit(4)})));
  const TabDocument before = e.doc;
  e.runInput([&e] {
    e.docChange([](TabDocument& d) {
      d.tracks[0].capo = 2;
      return Result{true, "Capo at fret 2"};
    });
  });
  EXPECT_EQ(e.track().capo, 2);
  EXPECT_EQ(e.notices, std::vector<std::string>{"Capo at fret 2"});
  ASSERT_EQ(e.undoStack.size(), 1u);
  EXPECT_EQ(e.undoStack[0].doc, before);
  EXPECT_TRUE(e.dirty);
}

// The operation changes a note, removes an entry and sets the tempo before it refuses, so the
// engine must restore the whole document and not one part. The notice is still passed on, as it
// tells the user why nothing happened.
TEST(EngineHistory, DocChangeThatRefusesMidwayLeavesNoTrace) {
  EditorEngine e(test::startingWith(docWith({hit(4), hit(4)})));
  typeNote(e, 2);
  e.undo();  // leaves a redo step, which a refusal must keep
  e.dirty = false;
  const TabDocument before = e.doc;
  e.runInput([&e] {
    e.docChange([](TabDocument& d) {
      d.tracks[0].entries.mut(0).notes[0].fret = 12;
      d.tracks[0].entries.erase(1);
      d.tempo = 60;
      return Result{false, "Out of range on the G string"};
    });
  });
  EXPECT_EQ(e.doc, before);
  EXPECT_EQ(e.notices, std::vector<std::string>{"Out of range on the G string"});
  EXPECT_TRUE(e.undoStack.empty());
  EXPECT_EQ(e.redoStack.size(), 1u);
  EXPECT_FALSE(e.dirty);
}

TEST(EngineHistory, DocChangeTakesAPlainTextNoticeToo) {
  struct TextResult {
    bool ok;
    std::string notice;
  };
  EditorEngine e;
  e.runInput([&e] { e.docChange([](TabDocument&) { return TextResult{false, "No such string"}; }); });
  EXPECT_EQ(e.notices, std::vector<std::string>{"No such string"});
  EXPECT_TRUE(e.undoStack.empty());
}

TEST(EngineHistory, UndoingEverythingGivesBackTheFirstDocument) {
  EditorEngine e(test::startingWith(docWith({hit(4), hit(8)})));
  const TabDocument first = e.doc;
  for (int i = 0; i < 300; ++i) {
    if (i % 3 == 2) {
      // The remainder keeps the index inside the track as it grows: at i = 2 there are two first
      // entries and two typed ones, so 2 % 4 clears entry 2.
      e.commit([&e, i] { e.entries().mut(static_cast<std::size_t>(i % e.entryCount())).notes.clear(); });
    } else {
      typeNote(e, i % 25);
    }
  }
  const TabDocument last = e.doc;
  while (!e.undoStack.empty()) e.undo();
  EXPECT_EQ(e.doc, first);
  // The first step was recorded with the cursor at the start of the document, so the last undo
  // brings it back there.
  EXPECT_EQ(e.cursor, 0);
  while (!e.redoStack.empty()) e.redo();
  EXPECT_EQ(e.doc, last);
}

TEST(EngineHistory, AStepSharesTheEntriesItsEditDidNotTouch) {
  std::vector<TabEntry> many;
  for (int i = 0; i < 2000; ++i) many.push_back(hit(8));
  EditorEngine e(test::startingWith(docWith(many)));
  e.commit([&e] { e.entries().mut(1000).notes[0].fret = 7; });
  const EntryList& before = e.undoStack.back().doc.tracks[0].entries;
  const EntryList& now = e.entries();
  // Addresses are compared, not values: full copies would be equal too, but would make each step
  // cost as much as the whole track. Only entry 1000, which mut was asked for, must have moved to
  // storage of its own.
  EXPECT_EQ(&before[0], &now[0]);
  EXPECT_EQ(&before[1999], &now[1999]);
  EXPECT_NE(&before[1000], &now[1000]);
  EXPECT_EQ(before[1000].notes[0].fret, 0);
  // The live document holds well under one entry per entry of its own.
  EXPECT_LT(now.ownBytes(), 200 * sizeof(TabEntry));
}

}  // namespace
}  // namespace brindlet
