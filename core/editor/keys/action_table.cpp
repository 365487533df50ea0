#include "editor/keys/action_table.h"

#include "editor/actions/clipboard.h"
#include "editor/actions/moves.h"
#include "editor/actions/structure_keys.h"
#include "editor/engine/engine.h"
#include "editor/entry/modes.h"
#include "editor/entry/note_entry.h"

namespace brindlet {
namespace {

// The technique keys are not rows here: they share one handler (see
// techniqueActions). Caps Lock (mode.upperOctave) does nothing as an action:
// its new state arrives with the stroke.
const ActionRow kActions[] = {
    // Note entry and rhythm
    {"entry.rest", enterRest},
    {"entry.stack", startStack},
    {"entry.repeat", repeatLast},
    {"entry.tie", tieLast},
    {"entry.dot", toggleDot},
    {"duration.shorter", shorterDuration},
    {"duration.longer", longerDuration},
    // Modes, respelling and fields
    {"mode.triplet", [](EditorEngine& e) { e.toggleTriplet(); }},
    {"mode.palmMute", togglePalmMute},
    {"mode.letRing", toggleLetRing},
    {"mode.insert", toggleInsertMode},
    {"mode.upperOctave", [](EditorEngine&) {}},
    {"technique.enharmonic", [](EditorEngine& e) { e.flipSpelling(); }},
    {"field.chord", openChordField},
    {"field.fingering", openFingeringField},
    {"field.cancel", clearSelection},
    // Palette, tab playback and files
    {"palette.open", openPalette},
    {"tab.playFromCursor", [](EditorEngine& e) { e.playFromCursor(); }},
    {"file.save", saveDocument},
    {"file.saveAs", saveDocumentAs},
    {"file.open", openDocument},
    {"file.new", startNewDocument},
    // Cursor, selection and string moves
    {"cursor.left", cursorLeft},
    {"cursor.right", cursorRight},
    {"select.left", selectLeft},
    {"select.right", selectRight},
    {"select.barLeft", selectBarLeft},
    {"select.barRight", selectBarRight},
    {"note.stringUp", stringUp},
    {"note.stringDown", stringDown},
    // Deleting, clipboard and history
    {"edit.backspace", [](EditorEngine& e) { e.backspace(); }},
    {"edit.copy", copySelection},
    {"edit.paste", pasteClipboard},
    {"edit.duplicate", duplicateSelection},
    {"edit.undo", [](EditorEngine& e) { e.undo(); }},
    {"edit.redo", [](EditorEngine& e) { e.redo(); }},
    // Structure
    {"structure.repeat", [](EditorEngine& e) { e.openRepeat(); }},
    {"structure.ending", endingOnTarget},
    {"structure.barRepeat", barRepeatAfterTarget},
};

}  // namespace

std::span<const ActionRow> actionRows() { return kActions; }

const ActionRow* findAction(std::string_view id) {
  for (const ActionRow& row : kActions) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

void EditorEngine::action(std::string_view id) {
  // The song keys are routed before anything else.
  if (id.starts_with("audio.")) {
    audioAction(id);
    return;
  }
  if (const char* technique = techniqueOf(id)) {
    toggleTechnique(technique);
    return;
  }
  if (const ActionRow* row = findAction(id)) row->run(*this);
}

}  // namespace brindlet
