// The built-in tunings and the note-name arithmetic they are written in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/model.h"

namespace brindlet {

// MIDI number of a note name such as "E1", "Eb1" or "F#1":
// C 0, D 2, E 4, F 5, G 7, A 9, B 11, ±1 for "#"/"b", + 12 × (octave + 1).
// Only for the fixed names of the built-in tables.
int pitchOf(std::string_view name);

// "D1" for 26, "Eb4" for 63, "C4" for 60. Numbers below 0 have no name in
// the table of twelve and are written with the octave of their floor division.
std::string pitchName(int midi);
// The same name without the octave digits: "Eb" for 63.
std::string pitchClassName(int midi);

// The twelve presets in their order; the first is a new document's tuning.
const std::vector<TuningRecord>& tuningPresets();

// A fresh copy of the preset with that id, or none for an unknown id
// ("unknown tuning preset \"<id>\"" is the caller's refusal).
std::optional<TuningRecord> presetTuning(std::string_view id);

// A string family: the strings a typed list of pitches is read against,
// with their slots and default pitches, lowest first.
struct StringFamily {
  std::string name;
  Instrument instrument = Instrument::bass;
  std::vector<TuningString> strings;
};

// The seven families in the order a typed tuning looks for one.
const std::vector<StringFamily>& stringFamilies();

// The key form of a tuning's name: lower case, only a to z, 0 to 9 and "#"
// kept ("Drop D" and "drop-d" both give "dropd").
std::string tuningKey(std::string_view text);

// The alias keys of one preset: its name, the name without a leading
// instrument word, its id, and a few common names, all in key form.
struct PresetAliases {
  std::string id;
  std::vector<std::string> keys;
};

// One row per preset, in preset order.
const std::vector<PresetAliases>& presetAliases();

// A typed note name ("E", "F#1", "Bb-1", "♭" and "♯" too) as a MIDI number.
// Without an octave the pitch nearest to `reference` is taken (of two equally
// near, the lower). Answers none for a text that is no note name; the number
// may lie outside 0 to 127 ("Cb-1" is -1), which callers that build tunings
// refuse.
std::optional<int> parseNote(std::string_view text, int reference);

}  // namespace brindlet
