#include "document/presets.h"

namespace brindlet {

namespace {

const char* const kPitchNames[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

struct PresetRow {
  const char* id;
  const char* name;
  Instrument instrument;
  const char* family;
  std::vector<std::pair<const char*, const char*>> strings;  // slot, note name
};

std::vector<TuningRecord> buildPresets() {
  const std::vector<PresetRow> rows = {
      {"bass-eadg",
       "Bass EADG",
       Instrument::bass,
       "Bass EADG",
       {{"E", "E1"}, {"A", "A1"}, {"D", "D2"}, {"G", "G2"}}},
      {"bass-drop-d",
       "Bass Drop D",
       Instrument::bass,
       "Bass EADG",
       {{"E", "D1"}, {"A", "A1"}, {"D", "D2"}, {"G", "G2"}}},
      {"bass-half-down",
       "Bass half-step down",
       Instrument::bass,
       "Bass EADG",
       {{"E", "Eb1"}, {"A", "Ab1"}, {"D", "Db2"}, {"G", "Gb2"}}},
      {"bass-beadg",
       "Bass BEADG",
       Instrument::bass,
       "Bass BEADG",
       {{"B (low)", "B0"}, {"E", "E1"}, {"A", "A1"}, {"D", "D2"}, {"G", "G2"}}},
      {"bass-eadgc",
       "Bass EADGC",
       Instrument::bass,
       "Bass EADGC",
       {{"E", "E1"}, {"A", "A1"}, {"D", "D2"}, {"G", "G2"}, {"C", "C3"}}},
      {"bass-beadgc",
       "Bass BEADGC",
       Instrument::bass,
       "Bass BEADGC",
       {{"B (low)", "B0"}, {"E", "E1"}, {"A", "A1"}, {"D", "D2"}, {"G", "G2"}, {"C", "C3"}}},
      {"guitar-standard",
       "Guitar standard",
       Instrument::guitar,
       "Guitar 6",
       {{"E", "E2"}, {"A", "A2"}, {"D", "D3"}, {"G", "G3"}, {"B", "B3"}, {"e", "E4"}}},
      {"guitar-drop-d",
       "Guitar Drop D",
       Instrument::guitar,
       "Guitar 6",
       {{"E", "D2"}, {"A", "A2"}, {"D", "D3"}, {"G", "G3"}, {"B", "B3"}, {"e", "E4"}}},
      {"guitar-half-down",
       "Guitar half-step down",
       Instrument::guitar,
       "Guitar 6",
       {{"E", "Eb2"}, {"A", "Ab2"}, {"D", "Db3"}, {"G", "Gb3"}, {"B", "Bb3"}, {"e", "Eb4"}}},
      {"guitar-dadgad",
       "Guitar DADGAD",
       Instrument::guitar,
       "Guitar 6",
       {{"E", "D2"}, {"A", "A2"}, {"D", "D3"}, {"G", "G3"}, {"B", "A3"}, {"e", "D4"}}},
      {"guitar-open-g",
       "Guitar open G",
       Instrument::guitar,
       "Guitar 6",
       {{"E", "D2"}, {"A", "G2"}, {"D", "D3"}, {"G", "G3"}, {"B", "B3"}, {"e", "D4"}}},
      {"guitar-7-b",
       "Guitar 7-string (B)",
       Instrument::guitar,
       "Guitar 7 (B)",
       {{"B (low)", "B1"}, {"E", "E2"}, {"A", "A2"}, {"D", "D3"}, {"G", "G3"}, {"B", "B3"}, {"e", "E4"}}},
  };
  std::vector<TuningRecord> presets;
  for (const PresetRow& row : rows) {
    TuningRecord t;
    t.id = row.id;
    t.name = row.name;
    t.instrument = row.instrument;
    t.family = row.family;
    for (const auto& [slot, note] : row.strings) t.strings.push_back(TuningString{slot, pitchOf(note)});
    presets.push_back(std::move(t));
  }
  return presets;
}

}  // namespace

int pitchOf(std::string_view name) {
  static const int kLetter[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.empty()) return 0;
  const char letter = name[0];
  int semitone = (letter >= 'A' && letter <= 'G') ? kLetter[letter - 'A'] : 0;
  std::size_t i = 1;
  if (i < name.size() && name[i] == '#') {
    ++semitone;
    ++i;
  } else if (i < name.size() && name[i] == 'b') {
    --semitone;
    ++i;
  }
  bool negative = false;
  if (i < name.size() && name[i] == '-') {
    negative = true;
    ++i;
  }
  int octave = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) octave = octave * 10 + (name[i] - '0');
  if (negative) octave = -octave;
  return 12 * (octave + 1) + semitone;
}

std::string pitchName(int midi) {
  const int octave = floorDiv(midi, 12) - 1;
  return pitchClassName(midi) + std::to_string(octave);
}

std::string pitchClassName(int midi) {
  const int pc = ((midi % 12) + 12) % 12;
  return kPitchNames[pc];
}

const std::vector<TuningRecord>& tuningPresets() {
  static const std::vector<TuningRecord> presets = buildPresets();
  return presets;
}

std::optional<TuningRecord> presetTuning(std::string_view id) {
  for (const TuningRecord& t : tuningPresets()) {
    if (t.id == id) return t;
  }
  return std::nullopt;
}

}  // namespace brindlet
