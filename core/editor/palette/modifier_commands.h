// Palette commands over the string-modifier settings.
#pragma once

#include "editor/palette/palette_table.h"

namespace brindlet {

class EditorEngine;

// Opens the string-modifier field for the string named in the box.
void stringModifierCommand(EditorEngine& e, const CommandArgs& args);

}  // namespace brindlet
