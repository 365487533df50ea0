// Random sessions for property tests of the engine: random documents, random
// key strokes drawn from the key map, and the checks every document and the
// engine's editing state must pass after any input.
// The strokes reach every binding of the key map and so every open field;
// other inputs (palette commands, song events) can be mixed in between them
// and checked the same way.
#pragma once

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "document/model.h"
#include "document/presets.h"
#include "document/rhythm.h"
#include "editor/engine/engine.h"

namespace brindlet::test {

using Rng = std::mt19937;

inline int below(Rng& rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
inline bool chance(Rng& rng, int percent) { return below(rng, 100) < percent; }
template <class T>
const T& pick(Rng& rng, const std::vector<T>& from) {
  return from[static_cast<std::size_t>(below(rng, static_cast<int>(from.size())))];
}

// Every tuning family: the presets and an eight-string tuning.
inline std::vector<TuningRecord> propertyTunings() {
  std::vector<TuningRecord> out = tuningPresets();
  for (const StringFamily& f : stringFamilies()) {
    if (f.name == "8-string")
      out.push_back(TuningRecord{"custom", "Guitar 8-string", f.instrument, f.name, f.strings});
  }
  return out;
}

inline TabNote randomNote(Rng& rng, int string) {
  TabNote n;
  n.string = string;
  n.fret = below(rng, 25);
  for (const std::string& t : techniqueNames) {
    if (chance(rng, 8)) n.tech.push_back(t);  // techniqueNames is sorted
  }
  n.tied = chance(rng, 10);
  n.respell = chance(rng, 10);
  if (chance(rng, 10)) n.bend = pick(rng, std::vector<int>{1, 2, 6, 8});
  if (chance(rng, 10)) n.lf = 1 + below(rng, 4);
  if (chance(rng, 10)) n.rf = pick(rng, std::vector<std::string>{"p", "i", "m", "a", "c"});
  return n;
}

inline BarMarks randomMarks(Rng& rng) {
  BarMarks m;
  if (chance(rng, 40)) {
    SectionMark s;
    s.label = pick(rng, std::vector<std::string>{"Intro", "Verse", "Chorus"});
    s.newLine = chance(rng, 50);
    if (chance(rng, 30)) s.tempo = 60 + below(rng, 120);
    m.section = s;
  }
  if (chance(rng, 30)) {
    BarChange c;
    if (chance(rng, 50))
      c.timeSignature = TimeSignature{1 + below(rng, 7), pick(rng, std::vector<int>{4, 8})};
    if (chance(rng, 50) || c.empty()) c.keySignature = below(rng, 15) - 7;
    m.change = c;
  }
  m.repeatStart = chance(rng, 30);
  if (chance(rng, 30)) m.repeatEnd = 2 + below(rng, 4);
  if (chance(rng, 20)) m.ending = chance(rng, 50) ? Ending::first : Ending::last;
  if (m.empty()) m.repeatStart = true;
  return m;
}

inline TabEntry randomEntry(Rng& rng, int stringCount) {
  TabEntry e;
  if (chance(rng, 4)) {
    e.duration = 1;
    e.barRepeat = 1 + below(rng, 2);
  } else {
    e.duration = noteValues[static_cast<std::size_t>(below(rng, 6))];
    e.dotted = chance(rng, 15);
    const int group = below(rng, 10);
    if (group == 0) e.triplet = true;
    if (group == 1) e.tuplet = 5 + below(rng, 3);
    if (!chance(rng, 20)) {
      for (int s = 0; s < stringCount; ++s) {
        if (chance(rng, s == 0 ? 60 : 25)) e.notes.push_back(randomNote(rng, s));
      }
    }
  }
  if (chance(rng, 10)) e.marks = randomMarks(rng);
  return e;
}

inline TabDocument randomDocument(Rng& rng) {
  TabDocument doc = newDocument(pick(rng, propertyTunings()));
  if (chance(rng, 20)) doc.pickupTicks = 3360;
  if (chance(rng, 20)) doc.tracks[0].capo = below(rng, 5);
  std::vector<TabEntry> entries;
  const int count = below(rng, 40);
  const int strings = static_cast<int>(doc.tracks[0].tuning.strings.size());
  for (int i = 0; i < count; ++i) entries.push_back(randomEntry(rng, strings));
  doc.tracks[0].entries.assign(std::move(entries));
  return doc;
}

// A random engine state around a document: cursor, selection and modes.
inline void randomEditingState(Rng& rng, EditorEngine& e) {
  e.cursor = below(rng, e.entryCount() + 1);
  if (chance(rng, 20)) e.anchor = below(rng, e.entryCount() + 1);
  e.duration = noteValues[static_cast<std::size_t>(below(rng, 6))];
  e.insertMode = chance(rng, 30);
  e.palmMute = chance(rng, 15);
  e.letRing = chance(rng, 15);
  const int group = below(rng, 8);
  if (group == 0) e.triplet = true;
  if (group == 1) e.tuplet = 5 + below(rng, 3);
  if (chance(rng, 10))
    e.pendingSection = SectionMark{"Bridge", true, std::nullopt, std::nullopt, std::nullopt};
  if (chance(rng, 10)) e.pendingChange = BarChange{std::nullopt, std::nullopt, 100};
}

// Key strokes as a keyboard makes them: fret keys with any modifiers, the
// bound chords of the platform, bare modifier keys, Caps Lock (whose state
// every stroke carries), keys the editor does not take, and auto-repeats.
class RandomStrokes {
 public:
  RandomStrokes(Rng& rng, std::string platform) : rng_(rng), mac_(platform == "mac") {}

  // `inField`: a field is open, so its own keys come more often.
  KeyStroke next(bool inField = false) {
    KeyStroke s;
    const int kind = inField && chance(rng_, 60) ? 80 : below(rng_, 100);
    if (kind < 45) {
      const auto& rows = keymap.brindlet;
      auto it = rows.begin();
      std::advance(it, below(rng_, static_cast<int>(rows.size())));
      s.code = it->first;
      s.shift = chance(rng_, 50);
      s.ctrl = chance(rng_, 50);
      s.alt = chance(rng_, 50);
      s.meta = chance(rng_, 3);
    } else if (kind < 80) {
      const KeyBinding& b = pick(rng_, keymap.bindings);
      s.code = b.code;
      (mac_ ? s.meta : s.ctrl) = b.mod;
      s.shift = b.shift;
      s.alt = b.alt;
      if (b.code == "CapsLock") caps_ = !caps_;
    } else if (kind < 90) {
      // The keys that open, fill, commit and cancel the input fields, and
      // the selection and clipboard keys, more often than the whole map
      // would give them.
      static const std::vector<std::string> fieldKeys = {
          "Slash", "KeyF",   "Enter",  "Escape", "Period", "KeyX",   "KeyP",   "KeyI",      "KeyM",  "KeyA",
          "KeyC",  "Digit1", "Digit2", "Digit3", "Digit4", "Digit0", "Digit9", "Backspace", "Space", "Tab"};
      static const std::vector<std::string> modKeys = {"KeyR", "KeyC",      "KeyV",      "KeyD",
                                                       "KeyE", "ArrowLeft", "ArrowRight"};
      if (chance(rng_, 75)) {
        s.code = pick(rng_, fieldKeys);
        s.shift = chance(rng_, 10);
      } else {
        s.code = pick(rng_, modKeys);
        (mac_ ? s.meta : s.ctrl) = true;
        s.shift = chance(rng_, 40);
      }
    } else if (kind < 95) {
      s.code = std::string(modifierCodes[static_cast<std::size_t>(below(rng_, 6))]);
      s.shift = chance(rng_, 50);
    } else {
      s.code = pick(rng_, std::vector<std::string>{"KeyQ", "F5", "Space", "Tab", "Home"});
      s.shift = chance(rng_, 50);
      s.alt = chance(rng_, 30);
      s.ctrl = chance(rng_, 30);
    }
    if (chance(rng_, 3)) caps_ = !caps_;
    s.capsLock = caps_;
    s.repeat = chance(rng_, 10);
    return s;
  }

 private:
  Rng& rng_;
  bool mac_;
  bool caps_ = false;
};

inline std::string describe(const KeyStroke& s) {
  std::string out;
  if (s.repeat) out += "Repeat+";
  if (s.capsLock) out += "Caps+";
  if (s.shift) out += "Shift+";
  if (s.ctrl) out += "Ctrl+";
  if (s.alt) out += "Alt+";
  if (s.meta) out += "Meta+";
  return out + s.code;
}

// The first broken invariant of a document, or an empty text. Optional
// members must be absent rather than empty or contradictory.
inline std::string documentFault(const TabDocument& doc) {
  if (doc.tracks.empty()) return "no track";
  const TabTrack& track = doc.tracks[0];
  const int strings = static_cast<int>(track.tuning.strings.size());
  std::size_t i = 0;
  for (const TabEntry& e : track.entries) {
    const std::string at = "entry " + std::to_string(i++) + ": ";
    if (!isNoteValue(e.duration)) return at + "duration " + std::to_string(e.duration);
    if (e.triplet && e.tuplet) return at + "triplet and tuplet";
    if (e.tuplet && (*e.tuplet < 5 || *e.tuplet > 7)) return at + "tuplet " + std::to_string(*e.tuplet);
    if (e.barRepeat) {
      if (*e.barRepeat != 1 && *e.barRepeat != 2) return at + "bar repeat count";
      if (!e.notes.empty() || e.dotted || e.triplet || e.tuplet || e.duration != 1)
        return at + "bar-repeat sign";
    }
    if (e.marks) {
      if (e.marks->empty()) return at + "empty marks";
      if (e.marks->change && e.marks->change->empty()) return at + "empty change";
      if (e.marks->repeatEnd && (*e.marks->repeatEnd < 2 || *e.marks->repeatEnd > 99))
        return at + "repeat count";
      if (e.marks->section && e.marks->section->label.empty()) return at + "section without a label";
    }
    for (std::size_t k = 0; k < e.notes.size(); ++k) {
      const TabNote& n = e.notes[k];
      const std::string note = at + "note " + std::to_string(k) + ": ";
      if (k > 0 && e.notes[k - 1].string >= n.string)
        return note + "notes not sorted by string or two on one";
      if (n.string < 0 || n.string >= strings) return note + "string " + std::to_string(n.string);
      if (n.fret < 0 || n.fret > 24) return note + "fret " + std::to_string(n.fret);
      if (!std::is_sorted(n.tech.begin(), n.tech.end()) ||
          std::adjacent_find(n.tech.begin(), n.tech.end()) != n.tech.end())
        return note + "techniques not sorted and unique";
      for (const std::string& t : n.tech) {
        if (std::find(techniqueNames.begin(), techniqueNames.end(), t) == techniqueNames.end())
          return note + "technique " + t;
      }
      if (n.bend && *n.bend != 1 && *n.bend != 2 && *n.bend != 6 && *n.bend != 8) return note + "bend";
      if (n.lf && (*n.lf < 1 || *n.lf > 4)) return note + "fretting finger";
    }
  }
  return {};
}

// The first broken invariant of the engine's editing state, or an empty text.
inline std::string engineFault(const EditorEngine& e) {
  if (std::string fault = documentFault(e.doc); !fault.empty()) return fault;
  if (e.cursor < 0 || e.cursor > e.entryCount()) return "cursor " + std::to_string(e.cursor);
  if (e.anchor && (*e.anchor < 0 || *e.anchor > e.entryCount())) return "anchor " + std::to_string(*e.anchor);
  if (!isNoteValue(e.duration)) return "note length " + std::to_string(e.duration);
  if (e.triplet && e.tuplet) return "triplet and tuplet mode at once";
  if (const auto* f = std::get_if<FingeringField>(e.field ? &*e.field : nullptr)) {
    if (f->entry < 0 || f->entry >= e.entryCount()) return "fingering field on a missing entry";
  }
  if (const auto* f = std::get_if<ChordField>(e.field ? &*e.field : nullptr)) {
    if (f->chars.size() > e.track().tuning.strings.size()) return "more chord characters than strings";
  }
  if (const auto* f = std::get_if<CountField>(e.field ? &*e.field : nullptr)) {
    if (f->text.size() > 2) return "a repeat count of more than two digits";
  }
  // The maps the string-modifier field stores give each string at most one
  // combination.
  for (const auto& [family, map] : e.modifierOverrides) {
    std::vector<std::string> slots;
    for (const auto& [combination, slot] : map) slots.push_back(slot);
    std::sort(slots.begin(), slots.end());
    if (std::adjacent_find(slots.begin(), slots.end()) != slots.end())
      return family + ": a string on two combinations";
  }
  return {};
}

}  // namespace brindlet::test
