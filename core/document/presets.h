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

}  // namespace brindlet
