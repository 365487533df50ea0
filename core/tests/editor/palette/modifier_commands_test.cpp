/*
 * Checks the three commands around string modifiers, the key combinations that choose which string
 * a fret key plays on. One opens a field for a named string, one lists the present combinations,
 * and one drops the override of the current tuning's family. Overrides are settings and not part
 * of the document, so none of these commands may mark it as changed or add an undo step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/presets.h"
#include "editor/engine/engine.h"
#include "tests/builders.h"
#include "tests/editor/palette/command_checks.h"
#include "tests/engine_builders.h"

namespace brindlet {
namespace {

using test::argsOf;
using test::Notices;

// The id must be that of a known preset, since the result of the lookup is dereferenced unchecked.
EditorEngine engineOn(const char* tuningId, StringModifiers overrides = {}) {
  EditorOptions options = test::startingWith(newDocument(*presetTuning(tuningId)));
  options.modifierOverrides = std::move(overrides);
  return EditorEngine(std::move(options));
}

TEST(StringModifierCommand, OpensTheFieldForTheNamedString) {
  struct Case {
    const char* tuning;
    const char* text;
    const char* slot;
  };
  // An exact match decides between the guitar's "e" and "E"; elsewhere case is ignored, so " g "
  // finds G. "low b" finds the slot labelled "B (low)".
  const Case cases[] = {
      {"bass-eadg", "A", "A"},       {"bass-eadg", " g ", "G"},     {"bass-beadg", "low b", "B (low)"},
      {"guitar-standard", "e", "e"}, {"guitar-standard", "E", "E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EditorEngine e = engineOn(c.tuning);
    e.field = ChordField{};  // a field already open is replaced
    EXPECT_EQ(e.runCommand("stringModifier", argsOf({{"string", c.text}})),
              Notices{std::string("Hold the modifiers you want for the ") + c.slot +
                      " string and press any fret key"});
    EXPECT_EQ(e.field, InputField{ModifierField{c.slot}});
    EXPECT_EQ(e.status().field->kind, "modifier");
    EXPECT_FALSE(e.dirty);
    EXPECT_TRUE(e.undoStack.empty() && e.effects.empty());
  }
  EditorEngine guitar = engineOn("guitar-standard");
  EXPECT_EQ(guitar.runCommand("stringModifier", argsOf({{"string", "H"}})),
            Notices{"No \"H\" string. Strings: E, A, D, G, B, e"});
}

TEST(ShowStringModifiers, ListsTheStringsHighestFirst) {
  struct Case {
    const char* what;
    const char* tuning;
    StringModifiers overrides;
    const char* notice;
  };
  // An override replaces the family's whole map: strings it leaves out show "none set", not their
  // default. Drop D uses the map of "Bass EADG". Where E has both Alt and no modifier, Alt is
  // shown because it comes first.
  const Case cases[] = {
      {"the default bass", "bass-eadg", {}, "G: Alt \u00b7 D: Ctrl \u00b7 A: Shift \u00b7 E: no modifier"},
      {"a five-string bass",
       "bass-beadg",
       {},
       "G: Alt \u00b7 D: Ctrl \u00b7 A: Shift \u00b7 E: no modifier \u00b7 B (low): Shift+Ctrl"},
      {"an override, with strings left out", "bass-eadg",
       StringModifiers{{"Bass EADG", ModifierMap{{"Shift", "E"}, {"none", "A"}}}},
       "G: none set \u00b7 D: none set \u00b7 A: no modifier \u00b7 E: Shift"},
      {"the first combination in the map's order", "bass-drop-d",
       StringModifiers{{"Bass EADG", ModifierMap{{"Alt", "E"}, {"none", "E"}, {"Ctrl", "G"}}}},
       "G: Ctrl \u00b7 D: none set \u00b7 A: none set \u00b7 E: Alt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorEngine e = engineOn(c.tuning, c.overrides);
    const test::EngineState before = test::stateOf(e);
    EXPECT_EQ(e.runCommand("showStringModifiers"), Notices{c.notice});
    EXPECT_EQ(test::stateOf(e), before);
  }
}

TEST(ResetStringModifiers, DropsTheFamilysOverrideAndSavesTheSettings) {
  // The guitar entry must survive, as only the current tuning's family is reset.
  const StringModifiers overrides{{"Guitar 6", ModifierMap{{"none", "e"}}},
                                  {"Bass EADG", ModifierMap{{"none", "G"}}}};
  EditorEngine e = engineOn("bass-drop-d", overrides);
  EXPECT_EQ(e.runCommand("resetStringModifiers"),
            Notices{"String modifiers for Bass EADG are back to the defaults"});
  EXPECT_EQ(e.modifierOverrides, (StringModifiers{{"Guitar 6", ModifierMap{{"none", "e"}}}}));
  EXPECT_EQ(e.modifiers(), *keymap.stringModifiers.find("Bass EADG"));
  EXPECT_EQ(e.takeEffects(), std::vector<Effect>{Effect::of(EffectType::saveSettings)});
  EXPECT_FALSE(e.dirty);
  EXPECT_TRUE(e.undoStack.empty());
  // Nothing is left to drop, so the second run is refused and must not save the settings again.
  EXPECT_EQ(e.runCommand("resetStringModifiers"), Notices{"The string modifiers are already the defaults"});
  EXPECT_TRUE(e.takeEffects().empty());
}

}  // namespace
}  // namespace brindlet
