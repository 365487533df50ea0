// The road of a key stroke through the engine: which keys it claims, Caps Lock
// from every stroke, the auto-repeat filter, an open field taking the key, and
// the fret keys and bound actions.
#include <algorithm>

#include "editor/engine/engine.h"
#include "editor/keys/key_dispatch.h"

namespace brindlet {

const std::array<std::string_view, 15> repeatableActions = {
    "cursor.left",     "cursor.right",     "select.left",     "select.right", "select.barLeft",
    "select.barRight", "edit.backspace",   "edit.undo",       "edit.redo",    "note.stringUp",
    "note.stringDown", "duration.shorter", "duration.longer", "audio.back",   "audio.forward",
};

bool isRepeatable(std::string_view action) {
  return std::find(repeatableActions.begin(), repeatableActions.end(), action) != repeatableActions.end();
}

bool EditorEngine::claims(const KeyStroke& stroke) const {
  // While a field is open every key is the field's.
  if (field) return true;
  if (isModifierCode(stroke.code)) return true;
  return resolveKey(stroke, keymap, platform).type != KeyHitType::none;
}

std::vector<std::string> EditorEngine::key(const KeyStroke& stroke) {
  return runInput([this, &stroke] {
    // Every stroke carries the Caps Lock state, auto-repeats included.
    applyCaps(stroke.capsLock);
    const KeyHit hit = resolveKey(stroke, keymap, platform);
    const bool repeatable = hit.type == KeyHitType::action && isRepeatable(hit.action);
    if (stroke.repeat && !repeatable) return;
    if (field) {
      fieldKey(stroke);
      return;
    }
    switch (hit.type) {
      case KeyHitType::none:
        // A bare modifier key leaves a pending stack pending, so Shift can
        // be pressed before the fret key it modifies.
        return;
      case KeyHitType::fret:
        fretKey(hit.code, modifierCombo(hit.shift, hit.ctrl, hit.alt));
        return;
      case KeyHitType::action:
        break;
    }
    if (stackPending && hit.action != "mode.upperOctave") {
      stackPending = false;
      notice("Stack cancelled");
      // Esc only cancels the stack.
      if (hit.action == "field.cancel") return;
    }
    action(hit.action);
  });
}

std::vector<std::string> EditorEngine::syncCapsLock(bool on) {
  return runInput([this, on] { applyCaps(on); });
}

void EditorEngine::applyCaps(bool on) {
  if (on == upperOctave) return;
  upperOctave = on;
  notice(std::string("Upper octave ") + onOff(on));
}

}  // namespace brindlet
