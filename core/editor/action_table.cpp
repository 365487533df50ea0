/*
 * Runs editor commands by their text id. Ids that start with "audio." go to audioAction; the rest
 * are looked up in a small table of handlers, and an id without a row does nothing.
 */
#include "editor/action_table.h"

#include <array>

#include "editor/engine.h"

namespace brindlet {
namespace {

const std::array<ActionRow, 2> kActions = {{
    {"edit.undo", [](EditorEngine& e) { e.undo(); }},
    {"edit.redo", [](EditorEngine& e) { e.redo(); }},
}};

}  // namespace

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
  if (const ActionRow* row = findAction(id)) row->run(*this);
}

}  // namespace brindlet
