// The chord field's keys. Caps Lock, the bare modifier keys and Esc were
// taken already (field_keys.cpp).
#pragma once

#include <string_view>

#include "editor/keys/keymap.h"

namespace brindlet {

class EditorEngine;

void chordFieldKey(EditorEngine& e, const KeyHit& hit, std::string_view action);

}  // namespace brindlet
