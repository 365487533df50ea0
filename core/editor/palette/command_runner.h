// The palette's command runner (EditorEngine::runCommand): its table from
// command id to handler, for the rows of the palette table that have no key
// action of their own.
#pragma once

#include <string_view>

namespace brindlet {

// True when the runner's table has a handler for that command id.
bool hasCommandHandler(std::string_view id);

}  // namespace brindlet
