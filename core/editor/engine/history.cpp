// Undo and redo: whole-document steps without a depth limit. A step's copy
// shares every entry its edit did not touch, so the history grows with what
// was edited, not with the document's size.
#include <algorithm>

#include "editor/engine/engine.h"

namespace brindlet {

void EditorEngine::pushUndo(TabDocument before) { pushUndo(std::move(before), cursor); }

void EditorEngine::pushUndo(TabDocument before, int cursorBefore) {
  undoStack.push_back(UndoStep{std::move(before), cursorBefore});
  redoStack.clear();
  markChanged();
  ++revision_;
}

void EditorEngine::undo() { restore(undoStack, redoStack, "Nothing to undo"); }

void EditorEngine::redo() { restore(redoStack, undoStack, "Nothing to redo"); }

void EditorEngine::restore(std::vector<UndoStep>& from, std::vector<UndoStep>& to, const char* emptyText) {
  if (from.empty()) {
    refuse(emptyText);
    return;
  }
  UndoStep step = std::move(from.back());
  from.pop_back();
  to.push_back(UndoStep{doc, cursor});
  doc = std::move(step.doc);
  ++revision_;
  cursor = std::min(step.cursor, entryCount());
  anchor.reset();
  // Also when the document is now the saved one: the history does not know.
  markChanged();
}

}  // namespace brindlet
