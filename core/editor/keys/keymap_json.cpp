/*
 * Carries key-map records to and from JSON. The writers nest: the whole table writes its string
 * modifiers with the same function that serves them on their own, and that one writes each
 * family's map in turn. The readers work member by member, leaving out or defaulting what doesn't
 * fit, so one bad member doesn't cost the others.
 */
#include "editor/keys/keymap_json.h"

#include <cmath>

#include "json/json_members.h"

namespace brindlet {

void writeModifierMapJson(JsonWriter& w, const ModifierMap& map) {
  writeNamedMembers(w, map, [](JsonWriter& w, const std::string& slot) { w.value(slot); });
}

void writeStringModifiersJson(JsonWriter& w, const StringModifiers& modifiers) {
  writeNamedMembers(w, modifiers, writeModifierMapJson);
}

void writeKeyMapJson(JsonWriter& w, const KeyMap& map) {
  w.beginObject();
  // Each nested value needs its key written just before it.
  writeMember(w, "generatedFrom", map.generatedFrom);
  w.key("brindlet");
  writeNamedMembers(w, map.brindlet, [](JsonWriter& w, const FretKeyRow& row) {
    w.beginObject();
    writeMember(w, "normal", row.normal);
    writeMember(w, "caps", row.caps);
    w.endObject();
  });
  w.key("stringModifiers");
  writeStringModifiersJson(w, map.stringModifiers);
  w.key("bindings");
  writeArray(w, map.bindings, [](JsonWriter& w, const KeyBinding& b) {
    w.beginObject();
    writeMember(w, "action", b.action);
    writeMember(w, "keys", b.keys);
    writeMember(w, "code", b.code);
    writeMember(w, "mod", b.mod);
    writeMember(w, "shift", b.shift);
    writeMember(w, "alt", b.alt);
    w.endObject();
  });
  w.endObject();
}

namespace {

// The match is exact, order included: "Ctrl+Shift" is refused, since modifierCombo spells that
// pair "Shift+Ctrl" and would never look the other up.
bool isCombination(std::string_view name) {
  for (const char* c : modifierCombinations) {
    if (name == c) return true;
  }
  return false;
}

}  // namespace

StringModifiers readStringModifiersJson(const Json& value) {
  StringModifiers out;
  for (const auto& [family, mapValue] : value.asObject()) {
    ModifierMap map;
    for (const auto& [combination, slot] : mapValue.asObject()) {
      // A family holding {"Shift": "A", "Ctrl": 3} keeps only Shift, because 3 is not a text.
      if (isCombination(combination) && slot.isString()) map.set(combination, slot.asString());
    }
    // A family with nothing well-formed in it keeps the built-in map rather
    // than one that plays no string at all.
    if (!map.empty()) out.appendUnique(family, std::move(map));
  }
  return out;
}

namespace {

// JavaScript's truthiness, as the page's `!!value`.
bool truthy(const Json* v) {
  // Null stands for a member that is absent, which JavaScript would see as undefined.
  if (v == nullptr) return false;
  switch (v->kind()) {
    case Json::Kind::null:
      return false;
    case Json::Kind::boolean:
      return v->asBool();
    case Json::Kind::number:
      // NaN differs from 0, so it needs its own test to count as false.
      return v->asNumber() != 0 && !std::isnan(v->asNumber());
    case Json::Kind::string:
      // Only the empty text is false; "0" and "false" are true.
      return !v->asString().empty();
    case Json::Kind::array:
    case Json::Kind::object:
      // True even when empty, as in JavaScript.
      return true;
  }
  return false;
}

}  // namespace

KeyStroke readKeyStrokeJson(const Json& value) {
  KeyStroke s;
  // The code is the one member checked for its type; a number there leaves it empty instead of
  // being converted.
  if (const Json* code = value.find("code"); code != nullptr && code->isString()) s.code = code->asString();
  // Flags needn't be booleans: 1 counts as held, 0 and null as not held.
  s.shift = truthy(value.find("shift"));
  s.ctrl = truthy(value.find("ctrl"));
  s.alt = truthy(value.find("alt"));
  s.meta = truthy(value.find("meta"));
  s.capsLock = truthy(value.find("capsLock"));
  s.repeat = truthy(value.find("repeat"));
  return s;
}

}  // namespace brindlet
