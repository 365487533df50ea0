/*
 * Checks the field that decides which held modifiers choose a string. Any fret key ends it, and
 * only the modifiers held with that key matter, not the fret. If another string has that
 * combination, it receives the old one in exchange. The result is kept as a complete map for the
 * whole tuning family and asks for the settings to be saved, without an undo step or a change to
 * the document.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/engine/engine.h"
#include "editor/keys/keymap_json.h"
#include "tests/builders.h"
#include "tests/editor/palette/command_checks.h"
#include "tests/engine_builders.h"

namespace brindlet {
namespace {

using test::docOn;
using test::note;
using test::Notices;
using test::press;

// Writes the map on one line in its stored order, so the expected strings also fix the order of
// the combinations.
std::string compact(const ModifierMap& map) {
  std::string out;
  JsonWriter w(out, 0);
  writeModifierMapJson(w, map);
  return out;
}

// On a swap the old combination is removed and added again at the end. Giving A the D string's
// Ctrl frees Shift, which then goes to D in last place, so Ctrl and Alt come before it.
TEST(ModifierField, AssignsSwapsOrKeeps) {
  struct Case {
    const char* what;
    const char* slot;
    const char* key;
    Notices notices;
    const char* stored;  // the family's override afterwards; empty: none
  };
  // On the default bass map {"none":"E","Shift":"A","Ctrl":"D","Alt":"G"}.
  const std::vector<Case> cases = {
      {"a combination another string holds swaps them",
       "A",
       "Ctrl+Digit3",
       {"A string: Ctrl; D string moved to Shift"},
       R"({"none":"E","Ctrl":"A","Alt":"G","Shift":"D"})"},
      {"no modifier",
       "A",
       "Digit7",
       {"A string: no modifier; E string moved to Shift"},
       R"({"none":"A","Ctrl":"D","Alt":"G","Shift":"E"})"},
      {"a free combination; the old one becomes free",
       "A",
       "Shift+Ctrl+Equal",
       {"A string: Shift+Ctrl"},
       R"({"none":"E","Ctrl":"D","Alt":"G","Shift+Ctrl":"A"})"},
      {"every modifier",
       "G",
       "Shift+Ctrl+Alt+Backquote",
       {"G string: Shift+Ctrl+Alt"},
       R"({"none":"E","Shift":"A","Ctrl":"D","Shift+Ctrl+Alt":"G"})"},
      {"its own combination", "A", "Shift+Digit1", {"The A string is already on Shift"}, ""},
      {"its own: no modifier",
       "E",
       "Caps+Backquote",
       {"Upper octave on", "The E string is already on no modifier"},
       ""},
  };
  for (const Case& c : cases) {
    // An engine made without options works in the Bass EADG family, the name used for the lookup
    // below.
    EditorEngine e;
    e.field = ModifierField{c.slot};
    EXPECT_EQ(press(e, c.key), c.notices) << c.what;
    EXPECT_FALSE(e.field) << c.what;
    const ModifierMap* stored = e.modifierOverrides.find("Bass EADG");
    // Choosing the combination a string already has stores no override and asks for no save, yet
    // it still closes the field.
    if (*c.stored == '\0') {
      EXPECT_EQ(stored, nullptr) << c.what;
      EXPECT_TRUE(e.effects.empty()) << c.what;
      continue;
    }
    ASSERT_NE(stored, nullptr) << c.what;
    EXPECT_EQ(compact(*stored), c.stored) << c.what;
    // Taking the effects also empties the list, so a later call returns only newer ones.
    EXPECT_EQ(e.takeEffects(), std::vector<Effect>{Effect::of(EffectType::saveSettings)}) << c.what;
    // A setting, not an edit.
    EXPECT_TRUE(e.undoStack.empty()) << c.what;
    EXPECT_FALSE(e.dirty) << c.what;
  }
}

// The G string has no combination to hand over, so the D string it displaces is left with none.
TEST(ModifierField, AStringWithoutACombinationTakesOne) {
  EditorOptions options;
  // Four strings but only three combinations: G is missing from this stored map.
  options.modifierOverrides =
      StringModifiers{{"Bass EADG", ModifierMap{{"none", "E"}, {"Shift", "A"}, {"Ctrl", "D"}}}};
  EditorEngine e(std::move(options));
  e.field = ModifierField{"G"};
  EXPECT_EQ(press(e, "Ctrl+Digit1"), Notices{"G string: Ctrl; the D string has no modifier now"});
  EXPECT_EQ(compact(*e.modifierOverrides.find("Bass EADG")), R"({"none":"E","Shift":"A","Ctrl":"G"})");
  // The D string plays on no key now.
  EXPECT_EQ(press(e, "Alt+Digit1"), Notices{"No string on Alt in Bass EADG"});
}

TEST(ModifierField, OtherKeysAreRefusedAndTheFieldStays) {
  EditorEngine e;
  e.field = ModifierField{"D"};
  const char* const help = "Hold the modifiers for the D string and press any fret key, or Esc";
  // Five keys but four notices, since a bare Shift is silent. Meta is not among the modifiers a
  // string can have, so Meta+1 is refused as well.
  EXPECT_EQ(press(e, "KeyQ Enter Ctrl+KeyZ Meta+Digit1 ShiftLeft"), (Notices{help, help, help, help}));
  EXPECT_TRUE(e.field);
  EXPECT_TRUE(e.modifierOverrides.empty());
}

// Overrides are looked up by family, so they follow a change of tuning inside the family and stop
// at its edge.
TEST(ModifierField, TheOverrideServesTheWholeFamilyAndOnlyIt) {
  EditorEngine e(test::startingWith(docOn("bass-eadg", {})));
  e.field = ModifierField{"A"};
  press(e, "Ctrl+Digit3");
  // Drop D shares the family; the fret keys follow the new map.
  e.load(docOn("bass-drop-d", {}));
  EXPECT_EQ(press(e, "Ctrl+Digit5 Shift+Digit5"), Notices{});
  EXPECT_EQ(e.entries()[0].notes, (std::vector<TabNote>{note(1, 5)}));
  EXPECT_EQ(e.entries()[1].notes, (std::vector<TabNote>{note(2, 5)}));
  // A guitar keeps its own map.
  e.load(docOn("guitar-standard", {}));
  // Ctrl+5 lands on string 2 here, where the bass override would have chosen string 1.
  press(e, "Ctrl+Digit5");
  EXPECT_EQ(e.entries()[0].notes, (std::vector<TabNote>{note(2, 5)}));
  EXPECT_EQ(e.modifierOverrides.size(), 1u);
}

// After the first change the map has E on no modifier, A on Ctrl, G on Alt and D on Shift. Moving
// E to Alt sends G to no modifier and must leave A and D where the first change put them.
TEST(ModifierField, ASecondChangeStartsFromTheStoredMap) {
  EditorEngine e;
  e.field = ModifierField{"A"};
  press(e, "Ctrl+Digit3");
  e.field = ModifierField{"E"};
  EXPECT_EQ(press(e, "Alt+Digit3"), Notices{"E string: Alt; G string moved to no modifier"});
  EXPECT_EQ(compact(*e.modifierOverrides.find("Bass EADG")),
            R"({"Ctrl":"A","Alt":"E","Shift":"D","none":"G"})");
  // One save for each change; they are not merged while nobody takes them.
  EXPECT_EQ(e.takeEffects().size(), 2u);
}

TEST(ModifierField, OpenedFromThePaletteAndUndoneByTheReset) {
  EditorEngine e;
  // The string name is accepted in lower case, and the field then shows it as the tuning spells
  // it.
  EXPECT_EQ(e.runCommand("stringModifier", test::argsOf({{"string", "a"}})),
            Notices{"Hold the modifiers you want for the A string and press any fret key"});
  EXPECT_EQ(e.status().field, (FieldStatus{"modifier", "A string: hold modifiers, press a fret key"}));
  EXPECT_EQ(press(e, "Ctrl+Digit3"), Notices{"A string: Ctrl; D string moved to Shift"});
  EXPECT_EQ(e.runCommand("showStringModifiers", {}),
            Notices{"G: Alt \u00b7 D: Shift \u00b7 A: Ctrl \u00b7 E: no modifier"});
  // Only the key press asked for a save; opening the field and listing the map did not.
  EXPECT_EQ(e.takeEffects(), std::vector<Effect>{Effect::of(EffectType::saveSettings)});
  // The reset drops the stored map instead of writing the defaults into it, and it has to be saved
  // like any other change.
  e.runCommand("resetStringModifiers", {});
  EXPECT_TRUE(e.modifierOverrides.empty());
  EXPECT_EQ(e.takeEffects(), std::vector<Effect>{Effect::of(EffectType::saveSettings)});
}

}  // namespace
}  // namespace brindlet
