#include "editor/engine/engine.h"

#include <algorithm>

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

std::optional<EntryRange> EditorEngine::selection() const {
  if (!anchor || *anchor == cursor) return std::nullopt;
  return EntryRange{static_cast<std::size_t>(std::min(*anchor, cursor)),
                    static_cast<std::size_t>(std::max(*anchor, cursor))};
}

std::vector<Effect> EditorEngine::takeEffects() {
  std::vector<Effect> taken;
  taken.swap(effects);
  return taken;
}

const ModifierMap& EditorEngine::modifiers() const {
  return modifierMapFor(track().tuning.family, modifierOverrides, keymap);
}

void EditorEngine::load(TabDocument newDoc) {
  doc = std::move(newDoc);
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

void EditorEngine::effect(Effect e) { effects.push_back(e); }

void EditorEngine::notice(std::string text) { notices.push_back(std::move(text)); }

void EditorEngine::refuse(std::string text) { notices.push_back(std::move(text)); }

}  // namespace brindlet
