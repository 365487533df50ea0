// Deleting, copying, pasting and duplicating entries: the clipboard actions
// the action table names.
#pragma once

#include <vector>

#include "document/model.h"

namespace brindlet {

class EditorEngine;

// Copies of entries without their bar marks: what copy and duplicate take.
std::vector<TabEntry> copyWithoutMarks(std::vector<TabEntry> entries);

void copySelection(EditorEngine& e);
void pasteClipboard(EditorEngine& e);
void duplicateSelection(EditorEngine& e);

}  // namespace brindlet
