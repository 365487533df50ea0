/*
 * Decides what a key stroke means. resolveKey tries the fret keys first and the bindings second,
 * and a stroke that matches neither comes back as a default hit of type none. The combination text
 * built from a fret hit's modifiers is the key for looking up a string in the map that
 * modifierMapFor picks.
 */
#include "editor/keys/keymap.h"

namespace brindlet {

// modifierCombo must build exactly these spellings, because they are compared as text.
const std::array<const char*, 8> modifierCombinations = {
    "none", "Shift", "Ctrl", "Alt", "Shift+Ctrl", "Shift+Alt", "Ctrl+Alt", "Shift+Ctrl+Alt",
};

const std::array<std::string_view, 6> modifierCodes = {
    "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight",
};

bool isModifierCode(std::string_view code) {
  for (std::string_view c : modifierCodes) {
    if (c == code) return true;
  }
  return false;
}

ModifierCombination modifierCombo(bool shift, bool ctrl, bool alt) {
  std::string out;
  // The fixed order of the calls gives each set of modifiers one spelling: Alt and Shift held give
  // "Shift+Alt", whichever was pressed first.
  const auto add = [&out](const char* name) {
    if (!out.empty()) out += '+';
    out += name;
  };
  if (shift) add("Shift");
  if (ctrl) add("Ctrl");
  if (alt) add("Alt");
  return out.empty() ? "none" : out;
}

bool isMacPlatform(std::string_view platform) { return platform == "mac"; }

KeyHit resolveKey(const KeyStroke& stroke, const KeyMap& map, std::string_view platform) {
  KeyHit hit;
  // Fret keys first: every modifier but Meta chooses a string, so on macOS
  // the Control key is a string modifier too.
  if (!stroke.meta && map.brindlet.has(stroke.code)) {
    hit.type = KeyHitType::fret;
    hit.code = stroke.code;
    hit.shift = stroke.shift;
    hit.ctrl = stroke.ctrl;
    hit.alt = stroke.alt;
    return hit;
  }
  const bool mac = isMacPlatform(platform);
  const bool mod = mac ? stroke.meta : stroke.ctrl;
  // The other key of the Command/Ctrl pair is on no binding.
  const bool other = mac ? stroke.ctrl : stroke.meta;
  if (other) return hit;
  // Modifiers must match exactly, so Mod+Shift with a key doesn't run the binding for Mod alone.
  // The first matching row wins.
  for (const KeyBinding& b : map.bindings) {
    if (b.code == stroke.code && b.mod == mod && b.shift == stroke.shift && b.alt == stroke.alt) {
      hit.type = KeyHitType::action;
      hit.action = b.action;
      return hit;
    }
  }
  return hit;
}

const ModifierMap& modifierMapFor(std::string_view family, const StringModifiers& overrides,
                                  const KeyMap& map) {
  // Static, because the function returns a reference that must outlive the call.
  static const ModifierMap empty;
  if (const ModifierMap* own = overrides.find(family)) return *own;
  if (const ModifierMap* builtIn = map.stringModifiers.find(family)) return *builtIn;
  return empty;
}

}  // namespace brindlet
