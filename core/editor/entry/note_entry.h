// Note entry: the handlers of the key-map actions that place rests, stack
// notes, repeat and tie the last entry and change the note length. The action
// table (keys/action_table.cpp) names them.
#pragma once

#include <string>
#include <vector>

namespace brindlet {

class EditorEngine;

// Duplicates removed, then sorted in plain code-unit order.
std::vector<std::string> normalizeTech(std::vector<std::string> tech);

void enterRest(EditorEngine& e);
void startStack(EditorEngine& e);
void repeatLast(EditorEngine& e);
void tieLast(EditorEngine& e);
void shorterDuration(EditorEngine& e);
void longerDuration(EditorEngine& e);
void toggleDot(EditorEngine& e);

}  // namespace brindlet
