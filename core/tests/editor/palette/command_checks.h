// Helpers for tests of the palette commands: argument records and the engine
// state a refused command must leave exactly as it was.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/engine/engine.h"
#include "editor/palette/palette_table.h"

namespace brindlet::test {

inline CommandArgs argsOf(std::initializer_list<std::pair<const char*, const char*>> texts) {
  CommandArgs args;
  for (const auto& [name, text] : texts) args.set(name, text);
  return args;
}

// Everything of the engine a command could touch.
struct EngineState {
  TabDocument doc;
  int cursor = 0;
  std::optional<int> anchor;
  std::size_t undoSteps = 0;
  std::size_t redoSteps = 0;
  bool dirty = false;
  std::optional<InputField> field;
  std::optional<SectionMark> pendingSection;
  std::optional<BarChange> pendingChange;
  StringModifiers modifierOverrides;
  std::vector<Effect> effects;
  bool metronome = false;
  bool countIn = false;
  bool triplet = false;
  std::optional<int> tuplet;
  std::optional<AudioState> audio;
  bool audioPlaying = false;
  friend bool operator==(const EngineState&, const EngineState&) = default;
};

inline EngineState stateOf(const EditorEngine& e) {
  return EngineState{e.doc,     e.cursor,      e.anchor,         e.undoStack.size(), e.redoStack.size(),
                     e.dirty,   e.field,       e.pendingSection, e.pendingChange,    e.modifierOverrides,
                     e.effects, e.metronome,   e.countIn,        e.triplet,          e.tuplet,
                     e.audio,   e.audioPlaying};
}

}  // namespace brindlet::test
