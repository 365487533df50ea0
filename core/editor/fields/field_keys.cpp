// The keys of an open input field. While a field is open every key stroke
// comes here (after the Caps Lock state and the auto-repeat filter): Caps Lock
// and the bare modifier keys do nothing, Esc closes the field and drops what
// was typed, and every other key belongs to the kind of field that is open.
#include <array>
#include <variant>

#include "editor/engine/engine.h"
#include "editor/fields/chord_field.h"
#include "editor/fields/count_field.h"
#include "editor/fields/fingering_field.h"
#include "editor/fields/modifier_field.h"

namespace brindlet {
namespace {

struct CancelNotice {
  const char* kind;
  const char* text;
};
constexpr std::array<CancelNotice, 4> cancelNotices = {{
    {"chord", "Chord cancelled"},
    {"fingering", "Fingering cancelled"},
    {"count", "Repeat cancelled"},
    {"modifier", "String modifier unchanged"},
}};

const char* cancelNotice(const InputField& field) {
  const std::string_view kind = fieldKind(field);
  for (const CancelNotice& c : cancelNotices) {
    if (kind == c.kind) return c.text;
  }
  return "";
}

}  // namespace

void EditorEngine::fieldKey(const KeyStroke& stroke) {
  if (!field) return;
  const KeyHit hit = resolveKey(stroke, keymap, platform);
  const std::string_view action = hit.type == KeyHitType::action ? std::string_view(hit.action) : "";
  if (action == "mode.upperOctave") return;
  if (isModifierCode(stroke.code)) return;
  if (action == "field.cancel") {
    notice(cancelNotice(*field));
    field.reset();
    return;
  }
  // The handlers may close the field, so it is not visited while they run.
  if (std::holds_alternative<ChordField>(*field)) {
    chordFieldKey(*this, hit, action);
  } else if (std::holds_alternative<FingeringField>(*field)) {
    fingeringFieldKey(*this, stroke, hit, action);
  } else if (std::holds_alternative<CountField>(*field)) {
    countFieldKey(*this, stroke, action);
  } else {
    modifierFieldKey(*this, hit);
  }
}

}  // namespace brindlet
