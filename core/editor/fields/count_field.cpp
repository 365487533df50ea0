// The repeat-count field: up to two digits, how many times the repeat plays
// (2 to 99); 0 or 1 on an existing repeat removes it.
#include <string>
#include <variant>

#include "document/structure.h"
#include "editor/engine/engine.h"
#include "editor/fields/count_field.h"

namespace brindlet {
namespace {

// The digit of a main-row digit key, or 0. Caps Lock and the keys' fret
// meaning play no part here.
char digitOf(std::string_view code) {
  constexpr std::string_view prefix = "Digit";
  if (code.size() != prefix.size() + 1 || code.substr(0, prefix.size()) != prefix) return 0;
  const char d = code.back();
  return d >= '0' && d <= '9' ? d : 0;
}

}  // namespace

void countFieldKey(EditorEngine& e, const KeyStroke& stroke, std::string_view action) {
  CountField& f = std::get<CountField>(*e.field);
  if (const char digit = plainStroke(stroke) ? digitOf(stroke.code) : 0) {
    if (f.text.size() >= 2) {
      e.refuse("Up to 99 times");
      return;
    }
    f.text += digit;
  } else if (action == "edit.backspace") {
    if (!f.text.empty()) f.text.pop_back();
  } else if (action == "entry.stack") {
    e.commitCount();
  } else {
    e.refuse("Repeat count: type a number, Return to confirm, Esc to cancel");
  }
}

void EditorEngine::commitCount() {
  const auto* open = std::get_if<CountField>(field ? &*field : nullptr);
  if (open == nullptr) return;
  const CountField f = *open;
  const int count = f.text.empty() ? f.current : std::stoi(f.text);
  if (count < 2 && !f.editing) {
    refuse("A repeat plays at least twice");
    return;
  }
  // The bars may have moved since the field opened (a palette command runs
  // while a field is open): a repeat is written only where one still is or
  // where a new one may go, so no half repeat is left behind.
  if (!findRepeat(doc, f.range, true)) {
    const EditResult check = checkNewRepeat(doc, f.range);
    if (!check.ok) {
      refuse(check.notice.value_or(""));
      return;
    }
  }
  field.reset();
  if (count < 2) {
    commit([this, &f] { removeRepeat(doc, f.range); });
    notice("Repeat removed");
    return;
  }
  commit([this, &f, count] { setRepeat(doc, f.range, count); });
  notice("Repeat \u00d7" + std::to_string(count));
}

}  // namespace brindlet
