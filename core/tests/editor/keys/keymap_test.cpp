/*
 * Pins the built-in key table and the functions that look things up in it. resolveKey turns a
 * stroke into a fret hit, an action hit or no hit. A fret hit keeps the held Shift, Ctrl and Alt,
 * the same three that modifierCombo joins into the names used as keys in the string modifier maps.
 * modifierMapFor chooses between a family's built-in map and an override. The table tests compare
 * by position, so adding or moving a row means changing the expectations here.
 */
#include "editor/keys/keymap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace brindlet {
namespace {

TEST(KeyMapTable, EveryActionOnceNoChordTwiceNoBindingOnAFretKey) {
  ASSERT_EQ(keymap.bindings.size(), 56u);
  // Inserting into a set reports false for a value already there, which is how the loop finds
  // duplicates.
  std::set<std::string> actions;
  // A chord is the code together with its flags, so Backslash may serve both audio.playPause and,
  // with Shift, tab.playFromCursor.
  std::set<std::tuple<std::string, bool, bool, bool>> chords;
  for (const KeyBinding& b : keymap.bindings) {
    EXPECT_TRUE(actions.insert(b.action).second) << b.action << " is bound twice";
    EXPECT_TRUE(chords.insert({b.code, b.mod, b.shift, b.alt}).second) << b.keys << " is bound twice";
    // Fret keys take Shift, Ctrl and Alt to choose a string, so an action on one of them would
    // compete with a note.
    EXPECT_FALSE(keymap.brindlet.has(b.code)) << b.action << " is on a fret key";
    EXPECT_FALSE(b.alt) << b.action;
  }
}

TEST(KeyMapTable, FretKeysFollowTheCapsLockRule) {
  EXPECT_EQ(keymap.generatedFrom, "KEYMAP.md");
  const std::vector<std::string> codes = {"Backquote", "Digit1", "Digit2", "Digit3", "Digit4",
                                          "Digit5",    "Digit6", "Digit7", "Digit8", "Digit9",
                                          "Digit0",    "Minus",  "Equal"};
  // A different size must stop the test here, because the loop below indexes codes by position.
  ASSERT_EQ(keymap.brindlet.size(), codes.size());
  int i = 0;
  // The fret is the key's place in the row, not the digit on it: Backquote is the open string 0,
  // Digit0 comes tenth after it and gives fret 10, or 22 with Caps Lock, and Equal gives 12 or 24.
  for (const auto& [code, row] : keymap.brindlet) {
    EXPECT_EQ(code, codes[static_cast<std::size_t>(i)]);
    EXPECT_EQ(row.normal, i);
    // Caps Lock adds 12, except to the open string.
    EXPECT_EQ(row.caps, i == 0 ? 0 : i + 12) << code;
    ++i;
  }
}

// Each map leads from a combination of held modifiers to a string name. A combination that a
// family lacks has no string, as with Shift+Ctrl in Bass EADG. Case matters in the names: Guitar 6
// has both "E" and "e".
TEST(KeyMapTable, StringModifiersPerFamily) {
  const std::vector<std::pair<std::string, ModifierMap>> expected = {
      {"Bass EADG", {{"none", "E"}, {"Shift", "A"}, {"Ctrl", "D"}, {"Alt", "G"}}},
      {"Bass BEADG", {{"none", "E"}, {"Shift", "A"}, {"Ctrl", "D"}, {"Alt", "G"}, {"Shift+Ctrl", "B (low)"}}},
      {"Bass EADGC", {{"none", "E"}, {"Shift", "A"}, {"Ctrl", "D"}, {"Alt", "G"}, {"Shift+Alt", "C"}}},
      {"Bass BEADGC",
       {{"none", "E"},
        {"Shift", "A"},
        {"Ctrl", "D"},
        {"Alt", "G"},
        {"Shift+Ctrl", "B (low)"},
        {"Shift+Alt", "C"}}},
      {"Guitar 6",
       {{"none", "E"}, {"Shift", "A"}, {"Ctrl", "D"}, {"Alt", "G"}, {"Shift+Ctrl", "B"}, {"Shift+Alt", "e"}}},
      {"Guitar 7 (B)",
       {{"none", "E"},
        {"Shift", "A"},
        {"Ctrl", "D"},
        {"Alt", "G"},
        {"Shift+Ctrl", "B"},
        {"Shift+Alt", "e"},
        {"Ctrl+Alt", "B (low)"}}},
      {"8-string",
       {{"none", "E"},
        {"Shift", "A"},
        {"Ctrl", "D"},
        {"Alt", "G"},
        {"Shift+Ctrl", "B"},
        {"Shift+Alt", "e"},
        {"Ctrl+Alt", "low 7th"},
        {"Shift+Ctrl+Alt", "low 8th"}}},
  };
  // Sizes are checked first because the loop reads expected by position; this also makes the order
  // of the families part of the test.
  ASSERT_EQ(keymap.stringModifiers.size(), expected.size());
  std::size_t i = 0;
  for (const auto& [family, map] : keymap.stringModifiers) {
    EXPECT_EQ(family, expected[i].first);
    EXPECT_EQ(map, expected[i].second) << family;
    ++i;
  }
}

TEST(KeyMapTable, BindingRowsInOrder) {
  struct Row {
    // Counts from 0, while the failure message adds 1 and so names the row counting from 1.
    std::size_t index;
    const char* action;
    const char* keys;
    const char* code;
    // Stands for the command modifier, which is Ctrl or Meta depending on the platform, so one row
    // serves them all.
    bool mod;
    bool shift;
  };
  const std::vector<Row> rows = {
      {0, "entry.rest", "Space", "Space", false, false},
      {2, "entry.repeat", "Shift+Return", "Enter", false, true},
      {6, "entry.tie", "'", "Quote", false, false},
      {23, "mode.upperOctave", "Caps Lock", "CapsLock", false, false},
      {31, "select.barRight", "Mod+Shift+Right", "ArrowRight", true, true},
      {41, "edit.redo", "Mod+Shift+Z", "KeyZ", true, true},
      {43, "field.cancel", "Esc", "Escape", false, false},
      {48, "audio.playPause", "\\", "Backslash", false, false},
      {49, "tab.playFromCursor", "Shift+\\", "Backslash", false, true},
      {55, "audio.faster", "Mod+]", "BracketRight", true, false},
  };
  for (const Row& r : rows) {
    const KeyBinding& b = keymap.bindings[r.index];
    EXPECT_EQ(b, (KeyBinding{r.action, r.keys, r.code, r.mod, r.shift, false})) << r.index + 1;
  }
}

// All eight combinations are listed. The order is Shift, Ctrl, Alt, and it matters because the
// result has to equal a key of the modifier maps, where "Ctrl+Shift" does not occur.
TEST(ModifierCombo, NamesTheHeldModifiersInOrder) {
  const std::vector<std::tuple<bool, bool, bool, const char*>> cases = {
      {false, false, false, "none"},   {true, false, false, "Shift"},        {false, true, false, "Ctrl"},
      {false, false, true, "Alt"},     {true, true, false, "Shift+Ctrl"},    {true, false, true, "Shift+Alt"},
      {false, true, true, "Ctrl+Alt"}, {true, true, true, "Shift+Ctrl+Alt"},
  };
  for (const auto& [shift, ctrl, alt, name] : cases) EXPECT_EQ(modifierCombo(shift, ctrl, alt), name);
}

// Builds a stroke from a code and letters for the held modifiers: s for Shift, c for Ctrl, a for
// Alt and m for Meta. "cs" and "sc" mean the same. Caps Lock and repeat keep their defaults.
KeyStroke stroke(const char* code, const char* held = "") {
  KeyStroke s;
  s.code = code;
  const std::string h = held;
  s.shift = h.find('s') != std::string::npos;
  s.ctrl = h.find('c') != std::string::npos;
  s.alt = h.find('a') != std::string::npos;
  s.meta = h.find('m') != std::string::npos;
  return s;
}

KeyHit fretHit(const char* code, bool shift, bool ctrl, bool alt) {
  KeyHit h;
  h.type = KeyHitType::fret;
  h.code = code;
  h.shift = shift;
  h.ctrl = ctrl;
  h.alt = alt;
  return h;
}

// Leaves the modifier flags at their defaults, even for an action reached with modifiers held,
// such as select.barLeft.
KeyHit actionHit(const char* action) {
  KeyHit h;
  h.type = KeyHitType::action;
  h.action = action;
  return h;
}

TEST(ResolveKey, StrokesOnEachPlatform) {
  // A default KeyHit is what resolveKey returns when neither a fret key nor a binding matches.
  const KeyHit none;
  struct Case {
    const char* platform;
    KeyStroke stroke;
    KeyHit hit;
  };
  const std::vector<Case> cases = {
      // Fret keys take every modifier but Meta, on every platform.
      {"linux", stroke("Digit5", "s"), fretHit("Digit5", true, false, false)},
      {"windows", stroke("Digit3", "c"), fretHit("Digit3", false, true, false)},
      {"mac", stroke("Digit3", "c"), fretHit("Digit3", false, true, false)},
      {"linux", stroke("Equal", "sca"), fretHit("Equal", true, true, true)},
      {"mac", stroke("Digit3", "m"), none},
      {"windows", stroke("Digit3", "m"), none},
      // The command modifier: Ctrl on Windows and Linux, Command on macOS.
      {"windows", stroke("ArrowLeft", "cs"), actionHit("select.barLeft")},
      {"linux", stroke("ArrowLeft", "cs"), actionHit("select.barLeft")},
      {"mac", stroke("ArrowLeft", "cs"), none},
      {"mac", stroke("ArrowLeft", "ms"), actionHit("select.barLeft")},
      {"mac", stroke("KeyK", "c"), none},
      {"mac", stroke("KeyK", "m"), actionHit("palette.open")},
      {"windows", stroke("KeyK", "c"), actionHit("palette.open")},
      {"windows", stroke("KeyK", "m"), none},
      {"linux", stroke("Space", "m"), none},
      {"linux", stroke("KeyZ", "cs"), actionHit("edit.redo")},
      {"linux", stroke("KeyZ", "c"), actionHit("edit.undo")},
      // Modifiers a binding does not name make it fail.
      {"linux", stroke("Space", "s"), none},
      {"linux", stroke("Space", "a"), none},
      {"linux", stroke("Tab", "c"), none},
      {"linux", stroke("Tab", "s"), actionHit("duration.longer")},
      {"linux", stroke("Space"), actionHit("entry.rest")},
      {"linux", stroke("CapsLock"), actionHit("mode.upperOctave")},
      {"linux", stroke("ShiftLeft", "s"), none},
      {"linux", stroke("KeyQ"), none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolveKey(c.stroke, keymap, c.platform), c.hit) << c.platform << " " << c.stroke.code;
  }
}

// The hit is the same with both flags set, so the upper octave and the dropping of repeats have to
// be handled by whoever calls resolveKey.
TEST(ResolveKey, CapsLockAndRepeatPlayNoPart) {
  KeyStroke s = stroke("Backquote");
  s.capsLock = true;
  s.repeat = true;
  EXPECT_EQ(resolveKey(s, keymap, "linux"), fretHit("Backquote", false, false, false));
}

// resolveKey gives no hit for ShiftLeft, just as for an unbound key, so this function is what
// tells the two apart.
TEST(ModifierCodes, TheSixBareModifierKeys) {
  for (const char* code : {"ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight"}) {
    EXPECT_TRUE(isModifierCode(code)) << code;
  }
  EXPECT_FALSE(isModifierCode("MetaLeft"));
  EXPECT_FALSE(isModifierCode("CapsLock"));
}

// Nothing is merged: the override for Guitar 6 names only two combinations, and the built-in ones
// such as Shift are gone. A family without an override gets its built-in map, and an unknown
// family gets an empty one.
TEST(ModifierMapFor, OverrideReplacesTheWholeFamilyMap) {
  StringModifiers overrides;
  overrides.set("Guitar 6", ModifierMap{{"none", "E"}, {"Alt", "B"}});
  EXPECT_EQ(modifierMapFor("Guitar 6", overrides, keymap), (ModifierMap{{"none", "E"}, {"Alt", "B"}}));
  EXPECT_EQ(modifierMapFor("Bass EADG", overrides, keymap), *keymap.stringModifiers.find("Bass EADG"));
  EXPECT_TRUE(modifierMapFor("Ukulele", overrides, keymap).empty());
}

}  // namespace
}  // namespace brindlet
