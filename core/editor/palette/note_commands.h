// Palette commands that change notes rather than bars.
#pragma once

#include "editor/palette/palette_table.h"

namespace brindlet {

class EditorEngine;

// The bend amount of the bent notes of the entry before the cursor.
void bendAmountCommand(EditorEngine& e, const CommandArgs& args);

}  // namespace brindlet
