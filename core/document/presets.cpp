/*
 * Builds the tuning presets, string families and preset aliases from literal tables, and converts
 * between note names and MIDI pitch numbers. Each list is built on the first call of its accessor,
 * kept in a function-local static and handed out by const reference. Presets and families turn
 * their note names into pitches through pitchOf; the aliases are then derived from the finished
 * presets, with each text folded by tuningKey. pitchOf reads the tables' own spellings and reports
 * no errors, while parseNote checks its text and answers nullopt when it does not fit.
 */
#include "document/presets.h"

#include <cstdlib>
#include <utility>

#include "json/ecma.h"
#include "util/ascii.h"

namespace brindlet {

namespace {

// Indexed by semitones above C. Each pitch class has a single spelling, so a pitch entered as Db2
// is named C#2.
const char* const kPitchNames[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};

// Rounds down where plain division rounds toward zero; b must be positive. For pitch -1 it gives
// -1, so pitchName arrives at octave -2 instead of -1.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The strings run from lowest to highest, the order TuningRecord requires, and are copied as they
// stand.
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
    // The slot is a label and stays the same when the string is retuned: in bass-drop-d the slot E
    // gets pitchOf("D1") = 26, where standard tuning has 28.
    for (const auto& [slot, note] : row.strings) t.strings.push_back(TuningString{slot, pitchOf(note)});
    presets.push_back(std::move(t));
  }
  return presets;
}

// Family names are spelled as in the family column of the presets, so a rename has to touch both
// tables. A family may stand without a preset, as 8-string does.
struct FamilyRow {
  const char* name;
  Instrument instrument;
  std::vector<std::pair<const char*, const char*>> strings;  // slot, default note name
};

std::vector<StringFamily> buildFamilies() {
  // clang-format off
  const std::vector<FamilyRow> rows = {
      {"Bass EADG", Instrument::bass, {{"E", "E1"}, {"A", "A1"}, {"D", "D2"}, {"G", "G2"}}},
      {"Bass BEADG", Instrument::bass, {{"B (low)", "B0"}, {"E", "E1"}, {"A", "A1"}, {"D", "D2"}, {"G", "G2"}}},
      {"Bass EADGC", Instrument::bass, {{"E", "E1"}, {"A", "A1"}, {"D", "D2"}, {"G", "G2"}, {"C", "C3"}}},
      {"Bass BEADGC", Instrument::bass,
       {{"B (low)", "B0"}, {"E", "E1"}, {"A", "A1"}, {"D", "D2"}, {"G", "G2"}, {"C", "C3"}}},
      {"Guitar 6", Instrument::guitar,
       {{"E", "E2"}, {"A", "A2"}, {"D", "D3"}, {"G", "G3"}, {"B", "B3"}, {"e", "E4"}}},
      {"Guitar 7 (B)", Instrument::guitar,
       {{"B (low)", "B1"}, {"E", "E2"}, {"A", "A2"}, {"D", "D3"}, {"G", "G3"}, {"B", "B3"}, {"e", "E4"}}},
      {"8-string", Instrument::guitar,
       {{"low 8th", "F#1"}, {"low 7th", "B1"}, {"E", "E2"}, {"A", "A2"}, {"D", "D3"}, {"G", "G3"}, {"B", "B3"},
        {"e", "E4"}}},
  };
  // clang-format on
  std::vector<StringFamily> families;
  for (const FamilyRow& row : rows) {
    StringFamily f;
    f.name = row.name;
    f.instrument = row.instrument;
    for (const auto& [slot, note] : row.strings) f.strings.push_back(TuningString{slot, pitchOf(note)});
    families.push_back(std::move(f));
  }
  return families;
}

// Names a preset answers to beyond its name, its short name and its id.
struct ExtraAliases {
  // Must equal a preset id exactly; a row that matches none is passed over silently.
  const char* id;
  std::vector<const char*> texts;
};

// The name without a leading "Bass " or "Guitar " (the word and any white
// space after it), or the name itself.
std::string shortName(const std::string& name) {
  // "Bass EADG" becomes "EADG". A name that is just the word is returned whole.
  for (const std::string_view word : {std::string_view("Bass"), std::string_view("Guitar")}) {
    if (name.size() <= word.size() || name.compare(0, word.size(), word) != 0) continue;
    std::size_t pos = word.size();
    std::size_t next = pos;
    // White space must follow the word, so a longer word that merely begins with "Bass" is not
    // cut.
    if (!isEcmaWhiteSpace(decodeUtf8(name, next))) continue;
    while (pos < name.size()) {
      next = pos;
      if (!isEcmaWhiteSpace(decodeUtf8(name, next))) break;
      // pos moves only past characters known to be white space, so it ends on the first byte of
      // the remaining text even when the spaces are multi-byte.
      pos = next;
    }
    return name.substr(pos);
  }
  return name;
}

std::vector<PresetAliases> buildAliases() {
  const std::vector<ExtraAliases> extras = {
      {"bass-eadg", {"standard", "bass standard"}},
      {"guitar-standard", {"standard", "guitar standard", "EADGBE"}},
      {"guitar-7-b", {"7-string", "7 string", "BEADGBE"}},
  };
  std::vector<PresetAliases> out;
  // The aliases depend on the presets, never the reverse: a call back from buildPresets would
  // re-enter a static still being initialized.
  for (const TuningRecord& preset : tuningPresets()) {
    PresetAliases row;
    row.id = preset.id;
    // Drops keys the row already has: for bass-eadg the name and the id both fold to "basseadg",
    // which is stored once. Keys are unique within a row only; "standard" belongs to both a bass
    // and a guitar preset.
    auto add = [&row](std::string_view text) {
      std::string key = tuningKey(text);
      for (const std::string& k : row.keys) {
        if (k == key) return;
      }
      row.keys.push_back(std::move(key));
    };
    add(preset.name);
    add(shortName(preset.name));
    add(preset.id);
    for (const ExtraAliases& extra : extras) {
      if (preset.id != extra.id) continue;
      for (const char* text : extra.texts) add(text);
    }
    out.push_back(std::move(row));
  }
  return out;
}

// Replaces the first occurrence of `from` by `to`.
void replaceFirst(std::string& text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
}

// The caller must have checked that the letter is a to g in either case, because the table index
// is not tested here.
int letterValue(char letter) {
  static const int kLetter[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char upper = letter >= 'a' ? static_cast<char>(letter - 'a' + 'A') : letter;
  return kLetter[upper - 'A'];
}

}  // namespace

// Computes 12 × (octave + 1) + semitone, so C4 is 60 and E1 is 28. The accidental shifts the
// number without changing the octave, so Cb4 is 59. Without digits the octave is 0, an empty name
// gives 0, and an unknown letter counts as C.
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
  // Undoes the octave offset of pitchOf: 60 / 12 - 1 = 4, hence C4.
  const int octave = floorDiv(midi, 12) - 1;
  return pitchClassName(midi) + std::to_string(octave);
}

std::string pitchClassName(int midi) {
  // The remainder of a negative number is negative in C++, so 12 is added before the second
  // modulo: -1 becomes 11, a B.
  const int pc = ((midi % 12) + 12) % 12;
  return kPitchNames[pc];
}

const std::vector<TuningRecord>& tuningPresets() {
  static const std::vector<TuningRecord> presets = buildPresets();
  return presets;
}

// Matches the id exactly, case included, and returns a copy that the caller can change without
// touching the shared table.
std::optional<TuningRecord> presetTuning(std::string_view id) {
  for (const TuningRecord& t : tuningPresets()) {
    if (t.id == id) return t;
  }
  return std::nullopt;
}

}  // namespace brindlet

namespace brindlet {

const std::vector<StringFamily>& stringFamilies() {
  static const std::vector<StringFamily> families = buildFamilies();
  return families;
}

// Folds case and drops spaces, hyphens and other punctuation, so "Bass EADG" and "bass-eadg" give
// the same key. The # is kept because it tells F# from F. Text with nothing to keep gives an empty
// key.
std::string tuningKey(std::string_view text) {
  std::string key;
  for (char c : text) {
    c = lowerAscii(c);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#') key.push_back(c);
  }
  return key;
}

const std::vector<PresetAliases>& presetAliases() {
  static const std::vector<PresetAliases> aliases = buildAliases();
  return aliases;
}

// The reference matters only when the text names no octave; the result is then the pitch of that
// note nearest to it.
std::optional<int> parseNote(std::string_view text, int reference) {
  std::string s(trimEcma(text));
  // Only one sign is replaced, as a note has at most one accidental; a second one is rejected by
  // the check for trailing text.
  replaceFirst(s, "\xE2\x99\xAF", "#");  // U+266F MUSIC SHARP SIGN
  replaceFirst(s, "\xE2\x99\xAD", "b");  // U+266D MUSIC FLAT SIGN
  // A letter, an optional accidental, an optional one-digit octave with an
  // optional minus sign; nothing else.
  const auto isLetter = [](char c) { return (c >= 'a' && c <= 'g') || (c >= 'A' && c <= 'G'); };
  if (s.empty() || !isLetter(s[0])) return std::nullopt;
  int semitone = letterValue(s[0]);
  std::size_t i = 1;
  if (i < s.size() && (s[i] == '#' || s[i] == 'b' || s[i] == 'B')) {
    // An upper-case "B" here is read and ignored: "EB" is E.
    if (s[i] == '#') semitone += 1;
    if (s[i] == 'b') semitone -= 1;
    ++i;
  }
  std::optional<int> octave;
  if (i < s.size()) {
    bool negative = false;
    if (s[i] == '-') {
      negative = true;
      ++i;
    }
    // Exactly one character may remain and it must be a digit, which rejects "C10", "C4x" and a
    // lone minus sign.
    if (i + 1 != s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
    octave = negative ? -(s[i] - '0') : s[i] - '0';
  }
  if (octave) return 12 * (*octave + 1) + semitone;
  int best = semitone;
  // Tries the note in each octave up to 127, starting one below octave -1. "E" with reference 30
  // passes 16, takes 28 at distance 2 and refuses 40 at distance 10.
  for (int candidate = semitone - 12; candidate <= 127; candidate += 12) {
    // The strict comparison keeps the earlier candidate on a tie: "C" with reference 42 gives 36,
    // not 48.
    if (std::abs(candidate - reference) < std::abs(best - reference)) best = candidate;
  }
  return best;
}

}  // namespace brindlet
