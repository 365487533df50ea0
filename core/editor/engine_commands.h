// Shared by the files that hold the palette commands' handlers
// (engine_commands.cpp holds the table and the dispatcher).
#pragma once

#include <string>
#include <string_view>

#include "editor/palette_table.h"

namespace brindlet {

class EditorEngine;

using CommandHandler = void (*)(EditorEngine&, const CommandArgs&);

// Lower-cases A to Z only. The answer words the commands compare with (none,
// off, step, the plucking letters) cannot come from a non-ASCII letter, so
// this reads typed text as a full lower-casing would.
std::string lowerAscii(std::string_view text);

// --- engine_note_commands.cpp
// The bend amount of the bent notes of the entry before the cursor.
void bendAmountCommand(EditorEngine& e, const CommandArgs& args);

// --- engine_modifier_commands.cpp
// Opens the string-modifier field for the string named in the box.
void stringModifierCommand(EditorEngine& e, const CommandArgs& args);

}  // namespace brindlet
