/*
 * Turns typed text into tunings and carries out the instrument edits on the first track. A typed
 * tuning is tried as a preset name first and as a list of pitches second. Every edit hands refret
 * a function from old fret to new fret, and refret either rewrites all the notes or reports the
 * first that fails. Only after that do the edits write the track's own fields, such as the tuning
 * or the capo, so a refusal leaves both sides untouched. retuneString builds a whole new tuning
 * and passes it to setTuning, which does the fret work.
 */
#include "document/tunings.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/layout.h"
#include "document/presets.h"
#include "json/ecma.h"
#include "util/ascii.h"

namespace brindlet {

namespace {

// Typed pitches outside MIDI 0 to 127 have no name and no sound; they are
// refused like any other text that is no note name.
std::optional<int> parseTypedPitch(std::string_view text, int reference) {
  const std::optional<int> pitch = parseNote(text, reference);
  if (!pitch || *pitch < 0 || *pitch > 127) return std::nullopt;
  return pitch;
}

std::string notNoteName(std::string_view text) {
  return "\"" + std::string(text) + "\" isn't a note name like E, F# or Bb1";
}

// Gives names like "Custom D A D G", lowest string first. Only the pitch class goes in, so tunings
// that differ by octaves can share a name.
std::string customName(const std::vector<TuningString>& strings) {
  std::string name = "Custom";
  for (const TuningString& s : strings) name += " " + pitchClassName(s.pitch);
  return name;
}

// Compares pitches only, in order; the slots are ignored, so the caller has to match the family
// itself.
bool samePitches(const std::vector<TuningString>& a, const std::vector<TuningString>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].pitch != b[i].pitch) return false;
  }
  return true;
}

// The preset of the family whose strings sound exactly these pitches.
const TuningRecord* presetWithPitches(const std::string& family, const std::vector<TuningString>& strings) {
  for (const TuningRecord& preset : tuningPresets()) {
    if (preset.family == family && samePitches(preset.strings, strings)) return &preset;
  }
  return nullptr;
}

const StringFamily* familyNamed(const std::string& name) {
  for (const StringFamily& f : stringFamilies()) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// The tokens of a typed pitch list: split at runs of white space and commas.
// Empty tokens (from a leading or trailing comma) are dropped.
std::vector<std::string> pitchTokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string current;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    // decodeUtf8 moves pos past one whole character. White space of several bytes therefore splits
    // too, and any other character is copied with all its bytes from start to pos.
    const char32_t c = decodeUtf8(text, pos);
    if (c == U',' || isEcmaWhiteSpace(c)) {
      if (!current.empty()) tokens.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before the next token
      // starts.
      current.clear();
    } else {
      current.append(text.substr(start, pos - start));
    }
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

std::string presetNamesOf(Instrument instrument) {
  std::string names;
  for (const TuningRecord& preset : tuningPresets()) {
    if (preset.instrument != instrument) continue;
    std::string name = preset.name;
    const char* word = instrument == Instrument::bass ? "Bass " : "Guitar ";
    // rfind with position 0 matches only at the very start, so "Bass Drop D" is listed as "Drop D"
    // while the word further inside a name stays.
    if (name.rfind(word, 0) == 0) name.erase(0, std::string_view(word).size());
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

// Lower case, parentheses as spaces, words sorted: "B (low)" and "low b" meet.
std::string slotWords(std::string_view text) {
  std::string lowered = lowerAscii(text);
  // Parentheses turn into spaces before the split, so "B(low)" without a space still gives the two
  // words "b" and "low".
  for (char& c : lowered) {
    if (c == '(' || c == ')') c = ' ';
  }
  std::vector<std::string> words = splitEcmaWords(lowered);
  std::sort(words.begin(), words.end());
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

// An index outside the tuning gives empty text, so a refusal can still be worded for a note whose
// string does not exist.
std::string slotOf(const TuningRecord& tuning, int string) {
  if (string < 0 || static_cast<std::size_t>(string) >= tuning.strings.size()) return {};
  return tuning.strings[static_cast<std::size_t>(string)].slot;
}

bool isDead(const TabNote& n) { return std::find(n.tech.begin(), n.tech.end(), "dead") != n.tech.end(); }

// A whole number in [lo, hi]. -0 is refused too: it can only come from a
// typed minus sign, and no minus is allowed where the range starts at 0.
bool wholeIn(double value, double lo, double hi) {
  // Infinity equals its own floor, so finiteness needs its own test. Callers cast to int only
  // after this check has passed.
  if (!std::isfinite(value) || std::floor(value) != value) return false;
  if (value == 0 && std::signbit(value)) return false;
  return value >= lo && value <= hi;
}

}  // namespace

Expected<TuningRecord> readTuningText(std::string_view text, const TuningRecord& current) {
  const std::string key = tuningKey(text);
  if (key.empty()) return Failure{"Type a tuning, like Drop D, BEADG, or the pitches lowest first: D A D G"};

  std::vector<const TuningRecord*> named;
  const std::vector<TuningRecord>& presets = tuningPresets();
  const std::vector<PresetAliases>& aliases = presetAliases();
  // The two lists run in parallel: aliases[i] holds the keys of presets[i], so they need the same
  // length and order.
  for (std::size_t i = 0; i < presets.size(); ++i) {
    const std::vector<std::string>& keys = aliases[i].keys;
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) named.push_back(&presets[i]);
  }
  // One key may name presets of both instruments; the one for the current instrument wins.
  for (const TuningRecord* preset : named) {
    if (preset->instrument == current.instrument) return *preset;
  }
  // Naming a preset of the other instrument switches the track over.
  if (named.size() == 1) return *named.front();

  const std::string trimmed(trimEcma(text));
  const std::vector<std::string> tokens = pitchTokens(trimmed);
  const StringFamily* row = nullptr;
  const StringFamily* own = familyNamed(current.family);
  // The current family is preferred when the number of pitches fits. Otherwise the first family of
  // the same instrument with that many strings is taken, so the order of stringFamilies() decides
  // between equals.
  if (own != nullptr && current.strings.size() == tokens.size()) {
    row = own;
  } else {
    for (const StringFamily& f : stringFamilies()) {
      if (f.instrument == current.instrument && f.strings.size() == tokens.size()) {
        row = &f;
        break;
      }
    }
  }
  // A single word is never read as a pitch list, so a mistyped name gets the list of presets
  // instead of a complaint about a note name.
  if (row == nullptr || tokens.size() < 2) {
    return Failure{"\"" + trimmed + "\" isn't a tuning. Try " + presetNamesOf(current.instrument) +
                   ", or pitches lowest first"};
  }

  // The current tuning's own family keeps its slots and reads each pitch
  // near the current pitch of its string.
  const std::vector<TuningString>& reference = row == own ? current.strings : row->strings;
  std::vector<TuningString> strings;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::optional<int> pitch = parseTypedPitch(tokens[i], reference[i].pitch);
    if (!pitch) return Failure{notNoteName(tokens[i])};
    strings.push_back(TuningString{reference[i].slot, *pitch});
  }
  // Equal pitches are refused as well: 26 33 38 43 passes, 26 33 33 43 does not.
  for (std::size_t i = 1; i < strings.size(); ++i) {
    if (strings[i].pitch <= strings[i - 1].pitch) {
      return Failure{"List the strings lowest first, each higher than the one before"};
    }
  }
  // Pitches that spell out a known tuning return the preset itself, with its id and name, and only
  // the rest become "custom".
  if (const TuningRecord* preset = presetWithPitches(row->name, strings)) return *preset;
  TuningRecord custom;
  custom.id = "custom";
  custom.name = customName(strings);
  custom.instrument = row->instrument;
  custom.family = row->name;
  custom.strings = std::move(strings);
  return custom;
}

int findString(const TuningRecord& tuning, std::string_view text) {
  const std::string_view trimmed = trimEcma(text);
  for (std::size_t i = 0; i < tuning.strings.size(); ++i) {
    if (tuning.strings[i].slot == trimmed) return static_cast<int>(i);
  }
  // No exact slot matched, so words are compared. With the slots "E" and "e", typing "(E)" gives
  // the word "e" for both, and the second match makes the answer -1.
  const std::string words = slotWords(trimmed);
  int found = -1;
  for (std::size_t i = 0; i < tuning.strings.size(); ++i) {
    if (slotWords(tuning.strings[i].slot) != words) continue;
    if (found != -1) return -1;
    found = static_cast<int>(i);
  }
  return found;
}

std::vector<int> barNumbers(const TabDocument& doc) {
  std::vector<int> numbers = layoutBars(doc).entryBar;
  // entryBar counts bars from 0, the user from 1.
  for (int& n : numbers) ++n;
  return numbers;
}

// Works in two passes. The first fills a flat list with one fret per note and may stop with a
// refusal; the second walks the same entries and notes in the same order to write them. A range
// that is empty after clamping to the entry count succeeds without a change.
std::optional<std::string> refret(TabDocument& doc, EntryRange range, const FretFunction& fretOf) {
  TabTrack& track = doc.tracks[0];
  EntryList& entries = track.entries;
  const std::size_t to = std::min(range.to, entries.size());
  // Lays out the whole document, so it is called only once a refusal is certain.
  const auto barOf = [&doc](std::size_t i) { return std::to_string(layoutBars(doc).entryBar[i] + 1); };

  // Every new fret is worked out before the first is written.
  std::vector<int> frets;
  for (std::size_t i = range.from; i < to; ++i) {
    for (const TabNote& n : entries[i].notes) {
      // A refusal from fretOf counts for dead notes too; only the range check below is eased for
      // them.
      Expected<int> next = fretOf(n.string, n.fret);
      if (!next) return "Bar " + barOf(i) + ": " + next.error();
      int fret = *next;
      if (isDead(n)) {
        // A dead note is kept in range instead of refused: a computed fret of -2 becomes 0.
        fret = std::clamp(fret, 0, 24);
      } else if (fret < 0 || fret > 24) {
        return "Bar " + barOf(i) + ": a note on the " + slotOf(track.tuning, n.string) +
               " string would need fret " + std::to_string(fret);
      }
      frets.push_back(fret);
    }
  }

  // k is the place in frets of the current entry's first note. Entries with 2, 0 and 1 notes start
  // at 0, 2 and 2, so k must advance even where nothing changes.
  std::size_t k = 0;
  for (std::size_t i = range.from; i < to; ++i) {
    const std::vector<TabNote>& notes = entries[i].notes;
    bool changes = false;
    for (std::size_t j = 0; j < notes.size(); ++j) changes = changes || notes[j].fret != frets[k + j];
    // mut is called only for entries where some fret really differs.
    if (changes) {
      std::vector<TabNote>& written = entries.mut(i).notes;
      for (std::size_t j = 0; j < written.size(); ++j) written[j].fret = frets[k + j];
    }
    k += notes.size();
  }
  return std::nullopt;
}

EditResult setTuning(TabDocument& doc, const TuningRecord& tuning) {
  TabTrack& track = doc.tracks[0];
  const TuningRecord& old = track.tuning;
  if (old.strings == tuning.strings) return refusal("Already in " + old.name);

  // Strings are matched by slot: notes stay on the string of the same name.
  std::vector<int> target;
  for (const TuningString& s : old.strings) {
    int match = -1;
    for (std::size_t j = 0; j < tuning.strings.size() && match == -1; ++j) {
      if (tuning.strings[j].slot == s.slot) match = static_cast<int>(j);
    }
    target.push_back(match);
  }
  const auto targetOf = [&target](int string) {
    return string >= 0 && static_cast<std::size_t>(string) < target.size()
               ? target[static_cast<std::size_t>(string)]
               : -1;
  };
  const FretFunction fretOf = [&](int string, int fret) -> Expected<int> {
    const int to = targetOf(string);
    if (to == -1) return Failure{"the " + slotOf(old, string) + " string isn't in " + tuning.name};
    // Keeps the sounding pitch: when a string goes from 28 to 26, fret 3 becomes 28 + 3 - 26 = 5.
    // Raised from 28 to 29, an open note would need fret -1 and is refused.
    return old.strings[static_cast<std::size_t>(string)].pitch + fret -
           tuning.strings[static_cast<std::size_t>(to)].pitch;
  };
  // Frets are rewritten while the notes still carry their old string indexes, because fretOf looks
  // those up in the old tuning.
  if (std::optional<std::string> refused = refret(doc, EntryRange{0, track.entries.size()}, fretOf)) {
    return refusal(std::move(*refused));
  }

  EntryList& entries = track.entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::vector<TabNote>& notes = entries[i].notes;
    bool moves = false;
    for (const TabNote& n : notes) moves = moves || targetOf(n.string) != n.string;
    if (!moves) continue;
    std::vector<TabNote>& written = entries.mut(i).notes;
    // No -1 can be written here, since refret has already refused any note without a target. The
    // sort then restores string order within the entry.
    for (TabNote& n : written) n.string = targetOf(n.string);
    std::stable_sort(written.begin(), written.end(),
                     [](const TabNote& a, const TabNote& b) { return a.string < b.string; });
  }
  // old refers to track.tuning itself, so the instruments must be compared before the assignment
  // below replaces it.
  if (tuning.instrument != old.instrument)
    track.name = tuning.instrument == Instrument::bass ? "Bass" : "Guitar";
  track.tuning = tuning;
  return done("Tuning: " + tuning.name);
}

EditResult retuneString(TabDocument& doc, std::string_view stringText, std::string_view pitchText) {
  const TuningRecord& current = doc.tracks[0].tuning;
  const int string = findString(current, stringText);
  if (string == -1) {
    std::string slots;
    for (const TuningString& s : current.strings) slots += (slots.empty() ? "" : ", ") + s.slot;
    return refusal("No \"" + std::string(trimEcma(stringText)) + "\" string. Strings: " + slots);
  }
  const std::size_t index = static_cast<std::size_t>(string);
  const std::optional<int> pitch = parseTypedPitch(pitchText, current.strings[index].pitch);
  if (!pitch) return refusal(notNoteName(trimEcma(pitchText)));

  // Built apart from the document, because current refers to the tuning that setTuning will
  // overwrite. The slots are copied, so notes find their strings again.
  TuningRecord next;
  next.strings = current.strings;
  next.strings[index].pitch = *pitch;
  for (std::size_t i = 1; i < next.strings.size(); ++i) {
    if (next.strings[i].pitch <= next.strings[i - 1].pitch) {
      return refusal("Each string must stay higher than the one below it");
    }
  }
  // Takes over the preset's id and name, so retuning one string can land on a named tuning. An
  // unchanged pitch is left for setTuning to refuse.
  if (const TuningRecord* preset = presetWithPitches(current.family, next.strings)) {
    next.id = preset->id;
    next.name = preset->name;
  } else {
    next.id = "custom";
    next.name = customName(next.strings);
  }
  next.instrument = current.instrument;
  next.family = current.family;
  return setTuning(doc, next);
}

EditResult setCapo(TabDocument& doc, double fret) {
  if (!wholeIn(fret, 0, 23)) return refusal("Capo goes from 0 (none) to 23");
  TabTrack& track = doc.tracks[0];
  const int capo = static_cast<int>(fret);
  if (capo == track.capo) {
    return refusal(capo == 0 ? "There is no capo" : "The capo is already at fret " + std::to_string(capo));
  }
  // Capo plus fret stays the same: from no capo to capo 2, fret 5 becomes 3. A note at fret 1
  // would need -1, so the capo is refused.
  const int shift = track.capo - capo;
  const FretFunction fretOf = [shift](int, int f) -> Expected<int> { return f + shift; };
  if (std::optional<std::string> refused = refret(doc, EntryRange{0, track.entries.size()}, fretOf)) {
    return refusal(std::move(*refused));
  }
  track.capo = capo;
  return done(capo == 0 ? "Capo removed" : "Capo at fret " + std::to_string(capo));
}

EditResult transposeRange(TabDocument& doc, EntryRange range, double semitones) {
  // wholeIn lets 0 through in this range, so it is excluded separately.
  if (!wholeIn(semitones, -24, 24) || semitones == 0) {
    return refusal("Transpose by a whole number of semitones, from -24 to 24, like 2 or -3");
  }
  EntryList& entries = doc.tracks[0].entries;
  const std::size_t to = std::min(range.to, entries.size());
  bool anyNote = false;
  // Checked first because refret would report success for a range with only rests or no entries.
  for (std::size_t i = range.from; i < to && !anyNote; ++i) anyNote = !entries[i].notes.empty();
  if (!anyNote) return refusal("No notes to transpose");

  const int shift = static_cast<int>(semitones);
  const FretFunction fretOf = [shift](int, int f) -> Expected<int> { return f + shift; };
  if (std::optional<std::string> refused = refret(doc, EntryRange{range.from, to}, fretOf)) {
    return refusal(std::move(*refused));
  }
  // The old spelling belonged to the old pitch.
  for (std::size_t i = range.from; i < to; ++i) {
    const std::vector<TabNote>& notes = entries[i].notes;
    if (std::none_of(notes.begin(), notes.end(), [](const TabNote& n) { return n.respell; })) continue;
    for (TabNote& n : entries.mut(i).notes) n.respell = false;
  }
  const int size = std::abs(shift);
  return done(std::string("Transposed ") + (shift > 0 ? "up " : "down ") + std::to_string(size) +
              " semitone" + (size == 1 ? "" : "s"));
}

}  // namespace brindlet
