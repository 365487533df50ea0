/*
 * Builds the engine, replaces its document, keeps the unsaved flag and gathers its state into the
 * records the shell reads. Effects and notices collect in two lists that the small functions at
 * the end append to; effects stay queued until takeEffects empties theirs. Cursor and anchor
 * together form the selection, so load resets both along with the document.
 */
#include "editor/engine/engine.h"

#include <algorithm>

#include "document/rhythm.h"

namespace brindlet {

EditorEngine::EditorEngine(EditorOptions options)
    : doc(options.doc ? std::move(*options.doc) : newDocument()),
      modifierOverrides(options.modifierOverrides ? std::move(*options.modifierOverrides)
                                                  : StringModifiers{}),
      keymap(std::move(options.keymap)),
      platform(std::move(options.platform)),
      clock(options.audioClock ? std::move(options.audioClock) : [] { return 0.0; }) {}

StatusRecord EditorEngine::status() const {
  StatusRecord s;
  s.duration = duration;
  s.upperOctave = upperOctave;
  s.triplet = triplet;
  s.tuplet = tuplet;
  s.palmMute = palmMute;
  s.letRing = letRing;
  s.insertMode = insertMode;
  s.stackPending = stackPending;
  if (field) s.field = FieldStatus{fieldKind(*field), fieldText(*field)};
  s.selection = selection();
  s.metronome = metronome;
  s.countIn = countIn;
  if (pendingSection) s.pendingSection = pendingSection->label;
  s.dirty = dirty;
  return s;
}

// The anchor may lie on either side of the cursor: anchor 5 with cursor 2 gives 2 to 5, and so
// does the reverse.
std::optional<EntryRange> EditorEngine::selection() const {
  if (!anchor || *anchor == cursor) return std::nullopt;
  return EntryRange{static_cast<std::size_t>(std::min(*anchor, cursor)),
                    static_cast<std::size_t>(std::max(*anchor, cursor))};
}

std::vector<Effect> EditorEngine::takeEffects() {
  std::vector<Effect> taken;
  // The swap leaves the queue empty, so each effect is handed out once.
  taken.swap(effects);
  return taken;
}

const ModifierMap& EditorEngine::modifiers() const {
  return modifierMapFor(track().tuning.family, modifierOverrides, keymap);
}

void EditorEngine::load(TabDocument newDoc) {
  doc = std::move(newDoc);
  ++revision_;
  // Counts the new document's entries, so this has to follow the move above.
  cursor = entryCount();
  anchor.reset();
  field.reset();
  stackPending = false;
  pendingSection.reset();
  pendingChange.reset();
  undoStack.clear();
  redoStack.clear();
  dirty = false;
  // The shell loads the song the new document names afterwards.
  audio.reset();
  audioPlaying = false;
}

void EditorEngine::markSaved() { dirty = false; }

void EditorEngine::markChanged() {
  dirty = true;
  ++changes_;
}

std::optional<std::string> EditorEngine::restoreEditing(const EditingState& state) {
  // Every check comes before the first write, so a refusal leaves the state untouched.
  if (state.duration && !isNoteValue(*state.duration)) {
    return "duration: " + std::to_string(*state.duration) + " is not a note value (1, 2, 4, 8, 16 or 32)";
  }
  // A tuplet left out and one given as "no mode" both read as empty here; the write below tells
  // them apart, keeping the mode or ending it.
  const std::optional<int> tupletSize = state.tuplet ? *state.tuplet : std::nullopt;
  if (tupletSize && (*tupletSize < 5 || *tupletSize > 7)) {
    return "tuplet: " + std::to_string(*tupletSize) + " is not 5, 6 or 7";
  }
  if (tupletSize && state.triplet.value_or(false))
    return std::string("triplet and tuplet modes exclude each other");

  if (state.cursor) cursor = std::clamp(*state.cursor, 0, entryCount());
  if (state.duration) duration = *state.duration;
  if (state.metronome) metronome = *state.metronome;
  if (state.countIn) countIn = *state.countIn;
  if (state.triplet) {
    triplet = *state.triplet;
    if (triplet) tuplet.reset();
  }
  if (state.tuplet) {
    tuplet = *state.tuplet;
    if (tuplet) triplet = false;
  }
  if (state.dirty) {
    // Going through markChanged raises the change count too, so a save in progress sees that
    // something changed.
    if (*state.dirty)
      markChanged();
    else
      dirty = false;
  }
  return std::nullopt;
}

void EditorEngine::effect(Effect e) { effects.push_back(e); }

void EditorEngine::notice(std::string text) { notices.push_back(std::move(text)); }

void EditorEngine::refuse(std::string text) { notices.push_back(std::move(text)); }

}  // namespace brindlet
