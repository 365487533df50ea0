// The handlers of the editing actions: cursor and selection moves, string
// moves, deletion, the clipboard and the structure keys. The action table
// (action_table.cpp) names them.
#pragma once

#include <vector>

#include "document/model.h"

namespace brindlet {

class EditorEngine;

// Copies of entries without their bar marks: what copy and duplicate take.
std::vector<TabEntry> copyWithoutMarks(std::vector<TabEntry> entries);

// --- Cursor, selection and string moves (engine_moves.cpp)
void cursorLeft(EditorEngine& e);
void cursorRight(EditorEngine& e);
void selectLeft(EditorEngine& e);
void selectRight(EditorEngine& e);
void selectBarLeft(EditorEngine& e);
void selectBarRight(EditorEngine& e);
void stringUp(EditorEngine& e);
void stringDown(EditorEngine& e);

// --- Deleting and the clipboard (engine_clipboard.cpp)
void copySelection(EditorEngine& e);
void pasteClipboard(EditorEngine& e);
void duplicateSelection(EditorEngine& e);

// --- Structure keys (engine_structure.cpp)
void endingOnTarget(EditorEngine& e);
void barRepeatAfterTarget(EditorEngine& e);

}  // namespace brindlet
