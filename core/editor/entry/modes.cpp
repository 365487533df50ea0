// Techniques, respelling, the entry modes (palm mute, let ring, insert,
// triplets and tuplets with the rests that complete an open group), opening
// the input fields, and the keys that ask the shell for the palette, tab
// playback and the file flows.
#include <algorithm>

#include "document/layout.h"
#include "document/rhythm.h"
#include "document/score_text.h"
#include "editor/engine/engine.h"
#include "editor/entry/modes.h"
#include "editor/entry/note_entry.h"

namespace brindlet {

const std::array<TechniqueAction, 10> techniqueActions = {{
    {"technique.legato", "legato"},
    {"technique.slide", "slide"},
    {"technique.ghost", "ghost"},
    {"technique.dead", "dead"},
    {"technique.bend", "bend"},
    {"technique.vibrato", "vibrato"},
    {"technique.harmonic", "harmonic"},
    {"technique.accent", "accent"},
    {"technique.slap", "slap"},
    {"technique.pop", "pop"},
}};

const char* techniqueOf(std::string_view action) {
  for (const TechniqueAction& t : techniqueActions) {
    if (t.action == action) return t.technique;
  }
  return nullptr;
}

std::string tupletName(int size) {
  switch (size) {
    case 3:
      return "Triplet";
    case 5:
      return "Quintuplet";
    case 6:
      return "Sextuplet";
    case 7:
      return "Septuplet";
    default:
      return {};
  }
}

namespace {

bool holds(const TabNote& n, std::string_view technique) {
  return std::find(n.tech.begin(), n.tech.end(), technique) != n.tech.end();
}

}  // namespace

void EditorEngine::toggleTechnique(std::string_view technique) {
  const TabEntry* target = last();
  if (!hasNotes(target)) {
    refuse("No note to apply that to");
    return;
  }
  // A chord is switched as a whole.
  const bool everyNote = std::all_of(target->notes.begin(), target->notes.end(),
                                     [technique](const TabNote& n) { return holds(n, technique); });
  commit([this, technique, everyNote] {
    for (TabNote& n : entries().mut(static_cast<std::size_t>(cursor - 1)).notes) {
      if (everyNote) {
        // A bend's amount stays, so bending again brings it back.
        n.tech.erase(std::remove(n.tech.begin(), n.tech.end(), technique), n.tech.end());
      } else {
        n.tech.emplace_back(technique);
        n.tech = normalizeTech(std::move(n.tech));
      }
    }
  });
}

void EditorEngine::flipSpelling() {
  const TabEntry* target = last();
  if (!hasNotes(target)) {
    refuse("No note to respell");
    return;
  }
  const TabTrack& t = track();
  const auto blackKey = [&t](const TabNote& n) {
    return isBlackKey(soundingPitch(t.tuning, t.capo, n.string, n.fret));
  };
  if (std::none_of(target->notes.begin(), target->notes.end(), blackKey)) {
    refuse("That note has no other common spelling");
    return;
  }
  commit([this, &blackKey] {
    for (TabNote& n : entries().mut(static_cast<std::size_t>(cursor - 1)).notes) {
      if (blackKey(n)) n.respell = !n.respell;
    }
  });
}

void EditorEngine::toggleTriplet() {
  if (triplet || tuplet) {
    endTuplet();
    return;
  }
  triplet = true;
  notice("Triplet mode on");
}

void EditorEngine::startTuplet(int size) {
  const std::string name = tupletName(size);
  if (name.empty()) return;
  const std::optional<int> current = tupletOf(triplet, tuplet);
  if (current == size) {
    // The second semicolon is the key that turns it off.
    refuse(name + " mode is already on; ; turns it off");
    return;
  }
  if (current) endTuplet();
  if (size == 3) {
    triplet = true;
  } else {
    tuplet = size;
  }
  notice(name + " mode on");
}

void EditorEngine::endTuplet() {
  const std::optional<int> current = tupletOf(triplet, tuplet);
  triplet = false;
  tuplet.reset();
  if (!current) return;
  const int size = *current;
  const std::string name = tupletName(size);
  const Ticks gap =
      openTupletGap(entries(), static_cast<std::size_t>(std::clamp(cursor, 0, entryCount())), size);
  const std::vector<int> rests = gap > 0 ? tupletRests(gap, size) : std::vector<int>{};
  // A gap that no rest of the group fits (only after dotted 32nds in a
  // septuplet) stays open: there is nothing to place.
  if (rests.empty()) {
    notice(name + " mode off");
    return;
  }
  commit([this, size, &rests] {
    for (const int value : rests) {
      TabEntry rest;
      rest.duration = value;
      if (size == 3) {
        rest.triplet = true;
      } else {
        rest.tuplet = size;
      }
      place(std::move(rest));
    }
  });
  const std::string what =
      rests.size() == 1 ? std::string("a rest completes") : std::to_string(rests.size()) + " rests complete";
  notice(name + " mode off; " + what + " the group");
}

void EditorEngine::playFromCursor() {
  const int count = entryCount();
  if (count == 0) {
    refuse("Nothing to play");
    return;
  }
  int start = cursor;
  if (cursor >= count) {
    // At the end: from the start of the last bar, or from the top when that
    // bar begins no entry (the second bar of a two-bar repeat sign).
    const int first = layoutBars(doc).bars.back().firstEntry;
    start = first < 0 ? 0 : first;
  }
  // Song and tab never sound together.
  if (audioPlaying) pauseAudio();
  effect(Effect::togglePlay(start));
}

void togglePalmMute(EditorEngine& e) {
  e.palmMute = !e.palmMute;
  e.notice(std::string("Palm mute ") + EditorEngine::onOff(e.palmMute));
}

void toggleLetRing(EditorEngine& e) {
  e.letRing = !e.letRing;
  e.notice(std::string("Let ring ") + EditorEngine::onOff(e.letRing));
}

void toggleInsertMode(EditorEngine& e) {
  e.insertMode = !e.insertMode;
  e.notice(std::string("Insert mode ") + EditorEngine::onOff(e.insertMode));
}

void openChordField(EditorEngine& e) {
  e.field = ChordField{};
  e.notice("Chord field open");
}

void openFingeringField(EditorEngine& e) {
  if (!hasNotes(e.last())) {
    e.refuse("No note to finger");
    return;
  }
  e.field = FingeringField{e.cursor - 1, {}};
  e.notice("Fingering field open");
}

void clearSelection(EditorEngine& e) { e.anchor.reset(); }

void openPalette(EditorEngine& e) { e.effect(Effect::of(EffectType::palette)); }

void saveDocument(EditorEngine& e) { e.effect(Effect::save(false)); }

void saveDocumentAs(EditorEngine& e) { e.effect(Effect::save(true)); }

void openDocument(EditorEngine& e) { e.effect(Effect::of(EffectType::open)); }

void startNewDocument(EditorEngine& e) { e.effect(Effect::of(EffectType::newDocument)); }

}  // namespace brindlet
