// Palette commands over the string-modifier settings: choose a string's
// combination (through the string-modifier field), list the current map, and
// go back to the built-in map. These are settings, not edits: no undo step,
// no unsaved state.
#include <algorithm>

#include "document/tunings.h"
#include "editor/engine/engine.h"
#include "editor/palette/modifier_commands.h"
#include "json/ecma.h"

namespace brindlet {
namespace {

// How notices name a combination: "none" is "no modifier".
std::string comboLabel(const std::string& combination) {
  return combination == "none" ? std::string("no modifier") : combination;
}

}  // namespace

void stringModifierCommand(EditorEngine& e, const CommandArgs& args) {
  const std::string_view text = args.text("string");
  const TuningRecord& tuning = e.track().tuning;
  const int string = findString(tuning, text);
  if (string < 0) {
    std::string slots;
    for (const TuningString& s : tuning.strings) {
      if (!slots.empty()) slots += ", ";
      slots += s.slot;
    }
    e.refuse("No \"" + std::string(trimEcma(text)) + "\" string. Strings: " + slots);
    return;
  }
  const std::string slot = tuning.strings[static_cast<std::size_t>(string)].slot;
  // Replaces a field that is open already.
  e.field = ModifierField{slot};
  e.notice("Hold the modifiers you want for the " + slot + " string and press any fret key");
}

void EditorEngine::showStringModifiers() {
  const ModifierMap& map = modifiers();
  std::vector<std::string> lines;
  for (const TuningString& s : track().tuning.strings) {
    const auto held =
        std::find_if(map.begin(), map.end(), [&s](const auto& m) { return m.second == s.slot; });
    lines.push_back(s.slot + ": " + (held == map.end() ? std::string("none set") : comboLabel(held->first)));
  }
  // Highest string first, as the strings lie on the tab.
  std::string text;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (!text.empty()) text += " \u00b7 ";
    text += *it;
  }
  notice(std::move(text));
}

void EditorEngine::resetStringModifiers() {
  const std::string family = track().tuning.family;
  if (!modifierOverrides.erase(family)) {
    refuse("The string modifiers are already the defaults");
    return;
  }
  effect(Effect::of(EffectType::saveSettings));
  notice("String modifiers for " + family + " are back to the defaults");
}

}  // namespace brindlet
