// The tables of key dispatch and note entry, and the handlers of the key-map
// actions that enter notes, change the note length, switch the entry modes,
// open the input fields and ask the shell for the palette, playback and files.
// The action table (action_table.cpp) names these handlers.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace brindlet {

class EditorEngine;

// The technique keys and the technique each one toggles.
struct TechniqueAction {
  std::string_view action;
  const char* technique;
};
extern const std::array<TechniqueAction, 10> techniqueActions;
// The technique of a technique key's action, or null.
const char* techniqueOf(std::string_view action);

// The actions whose auto-repeat is honoured while their key is held; every
// other auto-repeat, fret keys included, is dropped.
extern const std::array<std::string_view, 15> repeatableActions;
bool isRepeatable(std::string_view action);

// The name of a group size in notices: "Triplet", "Quintuplet", "Sextuplet",
// "Septuplet"; empty for any other size.
std::string tupletName(int size);

// Duplicates removed, then sorted in plain code-unit order.
std::vector<std::string> normalizeTech(std::vector<std::string> tech);

// --- Action handlers (engine_entry.cpp)
void enterRest(EditorEngine& e);
void startStack(EditorEngine& e);
void repeatLast(EditorEngine& e);
void tieLast(EditorEngine& e);
void shorterDuration(EditorEngine& e);
void longerDuration(EditorEngine& e);
void toggleDot(EditorEngine& e);

// --- Action handlers (engine_modes.cpp)
void togglePalmMute(EditorEngine& e);
void toggleLetRing(EditorEngine& e);
void toggleInsertMode(EditorEngine& e);
void openChordField(EditorEngine& e);
void openFingeringField(EditorEngine& e);
void clearSelection(EditorEngine& e);
void openPalette(EditorEngine& e);
void saveDocument(EditorEngine& e);
void saveDocumentAs(EditorEngine& e);
void openDocument(EditorEngine& e);
void startNewDocument(EditorEngine& e);

}  // namespace brindlet
