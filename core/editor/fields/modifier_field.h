// The string-modifier field's keys. Caps Lock, the bare modifier keys and
// Esc were taken already (field_keys.cpp).
#pragma once

#include "editor/keys/keymap.h"

namespace brindlet {

class EditorEngine;

void modifierFieldKey(EditorEngine& e, const KeyHit& hit);

}  // namespace brindlet
