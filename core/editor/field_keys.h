// The key handlers of the four kinds of input field. The engine's fieldKey
// (engine_fields.cpp) has already taken Caps Lock, the bare modifier keys and
// Esc; each handler gets the stroke, what it resolves to and its action id
// (empty for a fret key or nothing).
#pragma once

#include <string_view>

#include "editor/keymap.h"

namespace brindlet {

class EditorEngine;

void chordFieldKey(EditorEngine& e, const KeyHit& hit, std::string_view action);
void fingeringFieldKey(EditorEngine& e, const KeyStroke& stroke, const KeyHit& hit, std::string_view action);
void countFieldKey(EditorEngine& e, const KeyStroke& stroke, std::string_view action);
void modifierFieldKey(EditorEngine& e, const KeyHit& hit);

// No Shift, Ctrl, Alt or Meta held.
inline bool plainStroke(const KeyStroke& s) { return !s.shift && !s.ctrl && !s.alt && !s.meta; }

}  // namespace brindlet
