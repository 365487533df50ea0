// The key-map actions the engine runs, as data: action id to handler, with one
// dispatcher (EditorEngine::action). Each concern's handlers add their rows.
#pragma once

#include <span>
#include <string_view>

namespace brindlet {

class EditorEngine;

using ActionHandler = void (*)(EditorEngine&);

struct ActionRow {
  std::string_view id;
  ActionHandler run;
};

// The row of an action id, or null.
const ActionRow* findAction(std::string_view id);

// Every row, in table order.
std::span<const ActionRow> actionRows();

}  // namespace brindlet
