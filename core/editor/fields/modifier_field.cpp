// The string-modifier field: the next fret key's held modifiers become the
// combination that plays one string, in the current tuning's family. A
// string that takes a combination another string held swaps with it. This is
// a setting, not an edit: no undo step, and the shell writes the settings
// file.
#include <string>
#include <variant>

#include "editor/engine/engine.h"
#include "editor/fields/modifier_field.h"

namespace brindlet {

void modifierFieldKey(EditorEngine& e, const KeyHit& hit) {
  const std::string slot = std::get<ModifierField>(*e.field).slot;
  if (hit.type != KeyHitType::fret) {
    e.refuse("Hold the modifiers for the " + slot + " string and press any fret key, or Esc");
    return;
  }
  const ModifierCombination chosen = modifierCombo(hit.shift, hit.ctrl, hit.alt);
  e.field.reset();

  ModifierMap map = e.modifiers();
  std::optional<std::string> old;
  for (const auto& [combination, held] : map) {
    if (held == slot) {
      old = combination;
      break;
    }
  }
  const std::string* holder = map.find(chosen);
  const std::optional<std::string> displaced = holder ? std::optional<std::string>(*holder) : std::nullopt;
  if (displaced == slot) {
    e.notice("The " + slot + " string is already on " + modifierLabel(chosen));
    return;
  }
  map.set(chosen, slot);
  if (old) {
    map.erase(*old);
    if (displaced) map.set(*old, *displaced);
  }
  // The whole map, so the override never depends on the built-in one.
  e.modifierOverrides.set(e.track().tuning.family, std::move(map));
  e.effect(Effect::of(EffectType::saveSettings));

  std::string text = slot + " string: " + modifierLabel(chosen);
  if (displaced && old) {
    text += "; " + *displaced + " string moved to " + modifierLabel(*old);
  } else if (displaced) {
    text += "; the " + *displaced + " string has no modifier now";
  }
  e.notice(std::move(text));
}

}  // namespace brindlet
