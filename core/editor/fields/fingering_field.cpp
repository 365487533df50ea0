// The fingering field: fretting fingers 1 to 4 and plucking fingers p i m a c
// for the notes of one entry, each hand from the lowest string up, with . to
// skip a note. Return applies them; a fret key or Space applies them and
// carries straight on with the next note or rest.
#include <string>
#include <variant>

#include "editor/engine/engine.h"
#include "editor/entry/note_entry.h"
#include "editor/fields/fingering_field.h"

namespace brindlet {
namespace {

// The entry the field fingers, while it still exists and holds notes (a
// palette command may change the document while the field is open).
const TabEntry* fingeredEntry(const EditorEngine& e, const FingeringField& f) {
  if (f.entry < 0 || f.entry >= e.entryCount()) return nullptr;
  const TabEntry& entry = e.entries()[static_cast<std::size_t>(f.entry)];
  return entry.notes.empty() ? nullptr : &entry;
}

void addFinger(EditorEngine& e, FingeringField& f, FingeringChar c) {
  const TabEntry* entry = fingeredEntry(e, f);
  if (entry == nullptr) {
    e.refuse("No note to finger");
    return;
  }
  const int notes = static_cast<int>(entry->notes.size());
  std::vector<FingeringChar> typed = f.chars;
  typed.push_back(c);
  if (!assignFingers(typed, notes)) {
    e.refuse(notes == 1 ? std::string("Only 1 note") : "Only " + std::to_string(notes) + " notes");
    return;
  }
  f.chars = std::move(typed);
}

}  // namespace

void fingeringFieldKey(EditorEngine& e, const KeyStroke& stroke, const KeyHit& hit, std::string_view action) {
  FingeringField& f = std::get<FingeringField>(*e.field);
  const bool plain = plainStroke(stroke);
  if (hit.type == KeyHitType::fret) {
    const FretKeyRow* row = e.keymap.brindlet.find(hit.code);
    // The keys 1 to 4 are fingers whatever the Caps Lock state.
    if (plain && row != nullptr && row->normal >= 1 && row->normal <= 4) {
      addFinger(e, f, FingeringChar{FingeringChar::Kind::lf, row->normal, 0});
      return;
    }
    e.commitFingering();
    e.fretKey(hit.code, modifierCombo(hit.shift, hit.ctrl, hit.alt));
    return;
  }
  // The plucking letters are taken before their keys' own actions (i, p, a
  // and m toggle techniques and modes outside the field).
  if (const char letter = plain ? pluckLetter(stroke.code) : 0) {
    addFinger(e, f, FingeringChar{FingeringChar::Kind::rf, 0, letter});
    return;
  }
  if (action == "entry.dot") {
    f.chars.push_back(FingeringChar{});
  } else if (action == "edit.backspace") {
    if (f.chars.empty()) {
      e.refuse("Fingering field is empty");
      return;
    }
    f.chars.pop_back();
  } else if (action == "entry.stack") {
    e.commitFingering();
  } else if (action == "entry.rest") {
    e.commitFingering();
    enterRest(e);
  } else if (action == "duration.shorter") {
    shorterDuration(e);
  } else if (action == "duration.longer") {
    longerDuration(e);
  } else {
    e.refuse(
        "Fingering: 1\u20134 fretting, p i m a c plucking, . skips a note; Return to commit, Esc to cancel");
  }
}

void EditorEngine::commitFingering() {
  const auto* open = std::get_if<FingeringField>(field ? &*field : nullptr);
  if (open == nullptr) return;
  const FingeringField f = *open;
  field.reset();
  notice("Fingering field closed");
  if (f.chars.empty()) return;
  const TabEntry* entry = fingeredEntry(*this, f);
  if (entry == nullptr) return;
  const std::optional<FingerLists> fingers = assignFingers(f.chars, static_cast<int>(entry->notes.size()));
  if (!fingers) return;
  // Fingers are set, never cleared: a note without a new one keeps its own.
  commit([this, &f, &fingers] {
    std::vector<TabNote>& notes = entries().mut(static_cast<std::size_t>(f.entry)).notes;
    for (std::size_t i = 0; i < notes.size(); ++i) {
      if (fingers->lf[i]) notes[i].lf = *fingers->lf[i];
      if (fingers->rf[i]) notes[i].rf = std::string(1, *fingers->rf[i]);
    }
  });
}

}  // namespace brindlet
