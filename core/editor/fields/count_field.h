// The repeat-count field's keys. Caps Lock, the bare modifier keys and Esc
// were taken already (field_keys.cpp).
#pragma once

#include <string_view>

#include "editor/keys/keymap.h"

namespace brindlet {

class EditorEngine;

void countFieldKey(EditorEngine& e, const KeyStroke& stroke, std::string_view action);

}  // namespace brindlet
