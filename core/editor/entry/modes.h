// Techniques, the entry modes and the keys that open the input fields or ask
// the shell for the palette and the file flows: their tables and the handlers
// the action table names.
#pragma once

#include <array>
#include <string>
#include <string_view>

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

// The name of a group size in notices: "Triplet", "Quintuplet", "Sextuplet",
// "Septuplet"; empty for any other size.
std::string tupletName(int size);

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
