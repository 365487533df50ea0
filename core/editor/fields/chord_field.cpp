// The chord field: one character per string, lowest string first (a fret
// key, x for a muted string, . for a string not played); Return enters the
// chord as one entry at the current note length.
#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "editor/engine/engine.h"
#include "editor/entry/note_entry.h"
#include "editor/fields/chord_field.h"

namespace brindlet {
namespace {

void addChar(EditorEngine& e, ChordField& f, ChordChar c) {
  const std::size_t strings = e.track().tuning.strings.size();
  if (f.chars.size() >= strings) {
    e.refuse("Only " + std::to_string(strings) + " strings");
    return;
  }
  f.chars.push_back(std::move(c));
}

}  // namespace

void chordFieldKey(EditorEngine& e, const KeyHit& hit, std::string_view action) {
  ChordField& f = std::get<ChordField>(*e.field);
  if (hit.type == KeyHitType::fret && !hit.ctrl && !hit.alt) {
    addChar(e, f, ChordChar{ChordChar::Kind::fret, hit.code, hit.shift});
  } else if (action == "technique.dead") {
    addChar(e, f, ChordChar{ChordChar::Kind::mute, "", false});
  } else if (action == "entry.dot") {
    addChar(e, f, ChordChar{ChordChar::Kind::skip, "", false});
  } else if (action == "edit.backspace") {
    if (f.chars.empty()) {
      e.refuse("Chord field is empty");
      return;
    }
    f.chars.pop_back();
  } else if (action == "entry.stack") {
    e.commitChord();
  } else if (action == "duration.shorter") {
    shorterDuration(e);
  } else if (action == "duration.longer") {
    longerDuration(e);
  } else {
    e.refuse("Chord field: one character per string, Return to commit, Esc to cancel");
  }
}

void EditorEngine::commitChord() {
  const auto* f = std::get_if<ChordField>(field ? &*field : nullptr);
  if (f == nullptr) return;
  // The tuning may have lost strings since the field opened (a palette
  // command runs while a field is open): characters beyond the strings it
  // has now give no note.
  const std::size_t strings = std::min(f->chars.size(), track().tuning.strings.size());
  std::vector<TabNote> notes;
  for (std::size_t i = 0; i < strings; ++i) {
    const ChordChar& c = f->chars[i];
    const int string = static_cast<int>(i);
    if (c.kind == ChordChar::Kind::mute) notes.push_back(newNote(string, 0, {"dead"}));
    if (c.kind != ChordChar::Kind::fret) continue;
    const FretKeyRow* row = keymap.brindlet.find(c.code);
    if (row == nullptr) continue;
    // Caps Lock at commit time sets the octave of the shape; Shift flips
    // one character; the open string stays open.
    const int fret = row->normal == 0 ? 0 : (upperOctave != c.flip ? row->caps : row->normal);
    notes.push_back(newNote(string, fret));
  }
  if (notes.empty()) {
    refuse("Chord is empty");
    return;
  }
  field.reset();
  commit([this, &notes] { place(newEntry(std::move(notes))); });
  notice("Chord field closed");
}

}  // namespace brindlet
