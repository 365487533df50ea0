// The built-in key map and the resolution of one key stroke against it: a fret
// key with the modifiers held (a note on the string they choose), a bound
// action, or nothing (the key stays the page's). The table itself is generated
// at build time from KEYMAP.md.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "util/ordered_map.h"

namespace brindlet {

// The frets of one fret key, counted from the capo.
struct FretKeyRow {
  int normal = 0;  // Caps Lock off
  int caps = 0;    // Caps Lock on
  friend bool operator==(const FretKeyRow&, const FretKeyRow&) = default;
};

// The modifiers held with a fret key: "none", "Shift", "Ctrl", "Alt",
// "Shift+Ctrl", "Shift+Alt", "Ctrl+Alt" or "Shift+Ctrl+Alt".
using ModifierCombination = std::string;

// The eight combinations, in the order Shift, Ctrl, Alt add up.
extern const std::array<const char*, 8> modifierCombinations;

// Combination to string slot name for one tuning family; an absent
// combination plays no string.
using ModifierMap = OrderedMap<std::string>;

// Tuning family name to its map: the built-in defaults, the user's overrides
// and the settings file's `stringModifiers` all have this shape.
using StringModifiers = OrderedMap<ModifierMap>;

struct KeyBinding {
  std::string action;  // group.name
  std::string keys;    // as shown to the user; "Mod" is the command modifier
  std::string code;    // physical key code
  bool mod = false;    // Command on macOS, Ctrl elsewhere
  bool shift = false;
  bool alt = false;
  friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};

struct KeyMap {
  std::string generatedFrom;
  // Key code to frets, the fret-key table.
  OrderedMap<FretKeyRow> brindlet;
  StringModifiers stringModifiers;
  std::vector<KeyBinding> bindings;
};

// The built-in key map, generated from KEYMAP.md.
extern const KeyMap keymap;

// One key event as the engine sees it. Missing modifiers count as not held.
struct KeyStroke {
  std::string code;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;  // Command on macOS, the Windows key elsewhere
  bool capsLock = false;
  bool repeat = false;
};

// No Shift, Ctrl, Alt or Meta held.
inline bool plainStroke(const KeyStroke& s) { return !s.shift && !s.ctrl && !s.alt && !s.meta; }

enum class KeyHitType { none, fret, action };

struct KeyHit {
  KeyHitType type = KeyHitType::none;
  std::string code;    // a fret hit's key code
  bool shift = false;  // a fret hit's modifiers
  bool ctrl = false;
  bool alt = false;
  std::string action;  // an action hit's action id
  friend bool operator==(const KeyHit&, const KeyHit&) = default;
};

// The key codes of the bare modifier keys.
extern const std::array<std::string_view, 6> modifierCodes;
bool isModifierCode(std::string_view code);

ModifierCombination modifierCombo(bool shift, bool ctrl, bool alt);

// The platform's command modifier ("Mod"): Command (Meta) on "mac", Ctrl on
// "windows" and "linux".
bool isMacPlatform(std::string_view platform);

// Resolves a stroke to a fret hit, an action hit or none. Caps Lock, auto-repeat
// and an open input field play no part here.
KeyHit resolveKey(const KeyStroke& stroke, const KeyMap& map, std::string_view platform);

// The map that plays the strings of a family: the user's override when there
// is one (it replaces the family's whole map), else the built-in map, else an
// empty map.
const ModifierMap& modifierMapFor(std::string_view family, const StringModifiers& overrides,
                                  const KeyMap& map);

}  // namespace brindlet
