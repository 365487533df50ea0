// The palette table and command arguments as JSON, for the page boundary.
#pragma once

#include <span>
#include <vector>

#include "editor/palette/palette_table.h"
#include "json/json.h"
#include "util/expected.h"

namespace brindlet {

// One row: id, title, then keywords, args and action where the row has them;
// an argument's `optional` is written only when true.
void writePaletteCommandJson(JsonWriter& w, const PaletteCommand& row);
void writePaletteCommandsJson(JsonWriter& w, std::span<const PaletteCommand> rows);

// The ids of search results, in their order.
void writeCommandIdsJson(JsonWriter& w, const std::vector<const PaletteCommand*>& rows);

// An arguments record from the page: an object of texts. Null reads as no
// arguments; a member that is not text is refused with its name.
Expected<CommandArgs> readCommandArgsJson(const Json& args);

}  // namespace brindlet
