// The handlers of the cursor, selection and string-move actions; the action
// table (keys/action_table.cpp) names them.
#pragma once

namespace brindlet {

class EditorEngine;

void cursorLeft(EditorEngine& e);
void cursorRight(EditorEngine& e);
void selectLeft(EditorEngine& e);
void selectRight(EditorEngine& e);
void selectBarLeft(EditorEngine& e);
void selectBarRight(EditorEngine& e);
void stringUp(EditorEngine& e);
void stringDown(EditorEngine& e);

}  // namespace brindlet
