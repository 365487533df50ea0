// What key dispatch decides before a key reaches its action.
#pragma once

#include <array>
#include <string_view>

namespace brindlet {

// The actions whose auto-repeat is honoured while their key is held; every
// other auto-repeat, fret keys included, is dropped.
extern const std::array<std::string_view, 15> repeatableActions;
bool isRepeatable(std::string_view action);

}  // namespace brindlet
