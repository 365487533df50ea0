// The key map's records as JSON: the whole table for the page's key labels,
// the string-modifier maps of the settings file, and key strokes from the page.
#pragma once

#include "editor/keys/keymap.h"
#include "json/json.h"

namespace brindlet {

void writeKeyMapJson(JsonWriter& w, const KeyMap& map);
void writeModifierMapJson(JsonWriter& w, const ModifierMap& map);
void writeStringModifiersJson(JsonWriter& w, const StringModifiers& modifiers);

// Reads the settings file's string modifiers, never failing: only what is
// well-formed is kept. A value that is not an object gives no overrides;
// members that are not one of the eight combination names mapped to a text
// are left out, and a family left with no member (or whose map is not an
// object) has no override, so it plays on the built-in map.
StringModifiers readStringModifiersJson(const Json& value);

// Reads a key stroke; a missing or non-text code is empty, and each flag is
// true when its member is truthy (a missing member is false).
KeyStroke readKeyStrokeJson(const Json& value);

}  // namespace brindlet
