/*
 * Holds the palette's rows in one constant table and finds them by exact id or by search words. A
 * search splits and lower-cases the query, then keeps the rows in which every query word begins
 * some word of the title or keywords; ids and argument labels take no part. Both lookups return
 * pointers into the table, which callers don't own. CommandArgs carries the typed texts to the
 * handlers, filed by argument name.
 */
#include "editor/palette/palette_table.h"

#include "json/ecma.h"
#include "util/ascii.h"

namespace brindlet {

namespace {

// `name` is the key a handler passes to CommandArgs::text, so the two must be changed together:
// tempoCommand asks for "bpm", the `name` in tempoArgs. A mismatch raises no error, because a
// missing name reads as an empty text.
constexpr PaletteArg sectionArgs[] = {
    {.name = "label", .label = "Label", .placeholder = "Exercise 2"},
    {.name = "time", .label = "Time signature", .placeholder = "unchanged, e.g. 3/4", .optional = true},
    {.name = "keySig", .label = "Key", .placeholder = "unchanged, e.g. G or Bb", .optional = true},
    {.name = "tempo", .label = "Tempo (bpm)", .placeholder = "unchanged, e.g. 90", .optional = true},
    {.name = "newLine",
     .label = "Start on a new line",
     .placeholder = "yes (type no for a song section)",
     .optional = true},
};
constexpr PaletteArg timeArgs[] = {
    {.name = "time", .label = "Time signature", .placeholder = "3/4, 6/8, 7/8…"}};
constexpr PaletteArg keyArgs[] = {
    {.name = "keySig", .label = "Key", .placeholder = "G, Bb, F#… (major key)"}};
constexpr PaletteArg tempoArgs[] = {{.name = "bpm", .label = "Tempo (bpm)", .placeholder = "20–400"}};
constexpr PaletteArg pickupArgs[] = {
    {.name = "beats", .label = "Beats", .placeholder = "1, 2, 1.5… or 0 for none"}};
constexpr PaletteArg tupletArgs[] = {
    {.name = "size", .label = "Notes in the group", .placeholder = "3, 5, 6 or 7"}};
constexpr PaletteArg bendArgs[] = {
    {.name = "amount", .label = "Steps", .placeholder = "1/4, 1/2, 1, 1 1/2 or 2"}};
constexpr PaletteArg tuningArgs[] = {{.name = "tuning",
                                      .label = "Tuning",
                                      .placeholder = "Drop D, BEADG, Guitar standard… or pitches: D A D G"}};
constexpr PaletteArg tuneStringArgs[] = {
    {.name = "string", .label = "String", .placeholder = "E, A, D, G, B (low)…"},
    {.name = "pitch", .label = "New pitch", .placeholder = "D, C#, Bb0…"},
};
constexpr PaletteArg capoArgs[] = {{.name = "fret", .label = "Fret", .placeholder = "2, 5… or 0 for none"}};
constexpr PaletteArg transposeArgs[] = {
    {.name = "semitones", .label = "Semitones", .placeholder = "2 up, -3 down (selection, else everything)"}};
constexpr PaletteArg stringModifierArgs[] = {
    {.name = "string", .label = "String", .placeholder = "E, A, D, G, C, B (low)…"}};
constexpr PaletteArg pluckArgs[] = {{.name = "pattern", .label = "Pattern", .placeholder = "im, mi, pima…"}};

// Search words of a row: lower-cased, split at every run of characters other
// than a–z, 0–9 and "/". The table is ASCII apart from "…", whose bytes are
// separators like any other non-ASCII byte.
void appendRowWords(std::string_view text, std::vector<std::string>& words) {
  // Collects one word at a time: "Count-in on/off" gives "count", "in" and "on/off", as the hyphen
  // separates and the slash does not. Words are added to those already in the list, which lets the
  // caller gather title and keywords together.
  std::string word;
  for (char c : text) {
    c = lowerAscii(c);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is emptied before the next word
      // starts.
      word.clear();
    }
  }
  // A text that ends in a letter, digit or slash has no separator to close its last word.
  if (!word.empty()) words.push_back(std::move(word));
}

// A query word lower-cased as String.prototype.toLowerCase would, as far as
// it matters here: row words hold only a–z, 0–9 and "/", and the only
// non-ASCII letter that lower-cases into those is the Kelvin sign (to "k").
// Other non-ASCII characters stay and can match nothing.
std::string lowerQueryWord(std::string_view word) {
  std::string out;
  std::size_t pos = 0;
  while (pos < word.size()) {
    const std::size_t at = pos;
    const char32_t c = decodeUtf8(word, pos);
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (c == U'\u212A') {
      out += 'k';
    } else {
      // `pos` is already past the character, so this copies all of its bytes unchanged. Digits,
      // slashes and letters that are lower case already also come this way.
      out.append(word.substr(at, pos - at));
    }
  }
  return out;
}

bool matches(const PaletteCommand& row, const std::vector<std::string>& queryWords) {
  std::vector<std::string> words;
  appendRowWords(row.title, words);
  if (row.keywords) appendRowWords(*row.keywords, words);
  // The query words may stand in any order, and one row word may satisfy several of them. "time"
  // finds both the section row and the time signature row; "time sig" finds only the second, as no
  // word of the section row begins with "sig".
  for (const std::string& q : queryWords) {
    bool found = false;
    for (const std::string& w : words) {
      // A prefix test: "sig" matches "signature", "nature" does not. When the row word is shorter
      // than `q`, compare sees only what is there and reports a difference, so no length check is
      // needed.
      if (w.compare(0, q.size(), q) == 0) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace

// Ids must be unique, since findCommand stops at the first match. Four rows name a key action; the
// other 26 each need an entry with the same id in the runner's kCommands, and a row with neither
// would do nothing when run, without a notice. The array size has to follow the number of rows:
// one too large would leave a blank row at the end.
const std::array<PaletteCommand, 30> paletteCommands = {{
    {.id = "section",
     .title = "Section marker…",
     .keywords = "exercise label double barline time key tempo",
     .args = sectionArgs},
    {.id = "removeSection", .title = "Remove section marker", .keywords = "delete exercise"},
    {.id = "timeSignature", .title = "Time signature…", .keywords = "meter", .args = timeArgs},
    {.id = "keySignature", .title = "Key signature…", .keywords = "sharps flats", .args = keyArgs},
    {.id = "tempo", .title = "Tempo…", .keywords = "bpm speed", .args = tempoArgs},
    {.id = "pickup", .title = "Pickup bar…", .keywords = "anacrusis upbeat", .args = pickupArgs},
    {.id = "tuplet",
     .title = "Tuplet…",
     .keywords = "triplet quintuplet sextuplet septuplet",
     .args = tupletArgs},
    {.id = "bendAmount", .title = "Bend amount…", .keywords = "bend step", .args = bendArgs},
    {.id = "tuning",
     .title = "Tuning…",
     .keywords = "preset instrument bass guitar drop strings",
     .args = tuningArgs},
    {.id = "tuneString",
     .title = "Tune one string…",
     .keywords = "tuning custom pitch",
     .args = tuneStringArgs},
    {.id = "capo", .title = "Capo…", .args = capoArgs},
    {.id = "transpose", .title = "Transpose…", .keywords = "semitones up down", .args = transposeArgs},
    {.id = "stringModifier",
     .title = "String modifier…",
     .keywords = "keys shift ctrl alt option customize",
     .args = stringModifierArgs},
    {.id = "showStringModifiers", .title = "Show string modifiers", .keywords = "keys shift ctrl alt option"},
    {.id = "resetStringModifiers", .title = "Reset string modifiers", .keywords = "keys default"},
    {.id = "pluckPattern",
     .title = "Apply plucking pattern…",
     .keywords = "fingering pima right hand fill",
     .args = pluckArgs},
    {.id = "metronome", .title = "Metronome on/off", .keywords = "click"},
    {.id = "countIn", .title = "Count-in on/off", .keywords = "count in click"},
    {.id = "exportPdf", .title = "Export PDF…", .keywords = "print"},
    {.id = "exportGp", .title = "Export Guitar Pro…", .keywords = "gp gp7 file"},
    {.id = "exportText", .title = "Export text tab…", .keywords = "ascii txt plain"},
    {.id = "loadAudio", .title = "Load audio…", .keywords = "song mp3 wav m4a open transcribe"},
    {.id = "clearLoop", .title = "Clear loop", .keywords = "audio"},
    {.id = "closeAudio", .title = "Close audio", .keywords = "song unload remove"},
    {.id = "reconnectAudio", .title = "Reconnect audio", .keywords = "silent sound no fix restart"},
    {.id = "save", .title = "Save", .action = "file.save"},
    {.id = "saveAs", .title = "Save as…", .action = "file.saveAs"},
    {.id = "open", .title = "Open…", .action = "file.open"},
    {.id = "new", .title = "New document", .action = "file.new"},
    {.id = "help", .title = "Help", .keywords = "guide manual keys shortcuts how"},
}};

// Compares the id exactly, case included. Null means an unknown id, which runCommand tests for
// before it uses the row.
const PaletteCommand* findCommand(std::string_view id) {
  for (const PaletteCommand& row : paletteCommands) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

std::vector<const PaletteCommand*> searchCommands(std::string_view query) {
  std::vector<std::string> queryWords = splitEcmaWords(query);
  for (std::string& w : queryWords) w = lowerQueryWord(w);
  std::vector<const PaletteCommand*> found;
  // Hits come out in table order, with no ranking. A blank query rules out no row, so it lists the
  // whole table.
  for (const PaletteCommand& row : paletteCommands) {
    if (matches(row, queryWords)) found.push_back(&row);
  }
  return found;
}

// An absent name and a stored empty text look the same to the caller. The view points into the
// stored string, so it must not be kept after `set` replaces that text or the CommandArgs is gone.
std::string_view CommandArgs::text(std::string_view name) const {
  const auto it = texts.find(name);
  return it == texts.end() ? std::string_view() : std::string_view(it->second);
}

void CommandArgs::set(std::string_view name, std::string text) {
  // Setting a name again replaces its earlier text, so the last one counts.
  texts.insert_or_assign(std::string(name), std::move(text));
}

}  // namespace brindlet
