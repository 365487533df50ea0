/*
 * Checks the lookup data for tunings and the two text readers beside it. The alias keys and string
 * families are compared with full tables, order included, and each preset is then matched against
 * its family. tuningKey reduces free text to the compact form that the alias keys are written in,
 * and parseNote turns a note name into a pitch.
 */
#include "document/presets.h"

#include <gtest/gtest.h>

namespace brindlet {
namespace {

// Keys are not unique across presets: "standard", "dropd" and "halfstepdown" each belong to a bass
// and a guitar tuning, so a key alone does not settle which one is meant.
TEST(PresetAliases, EveryPresetAnswersToItsKeys) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"bass-eadg", {"basseadg", "eadg", "standard", "bassstandard"}},
      {"bass-drop-d", {"bassdropd", "dropd"}},
      {"bass-half-down", {"basshalfstepdown", "halfstepdown", "basshalfdown"}},
      {"bass-beadg", {"bassbeadg", "beadg"}},
      {"bass-eadgc", {"basseadgc", "eadgc"}},
      {"bass-beadgc", {"bassbeadgc", "beadgc"}},
      {"guitar-standard", {"guitarstandard", "standard", "eadgbe"}},
      {"guitar-drop-d", {"guitardropd", "dropd"}},
      {"guitar-half-down", {"guitarhalfstepdown", "halfstepdown", "guitarhalfdown"}},
      {"guitar-dadgad", {"guitardadgad", "dadgad"}},
      {"guitar-open-g", {"guitaropeng", "openg"}},
      {"guitar-7-b", {"guitar7stringb", "7stringb", "guitar7b", "7string", "beadgbe"}},
  };
  const std::vector<PresetAliases>& aliases = presetAliases();
  ASSERT_EQ(aliases.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(aliases[i].id, expected[i].first);
    EXPECT_EQ(aliases[i].keys, expected[i].second) << expected[i].first;
  }
}

TEST(TuningKey, KeepsLettersDigitsAndSharps) {
  EXPECT_EQ(tuningKey("Drop D"), "dropd");
  EXPECT_EQ(tuningKey("Guitar 7-string (B)"), "guitar7stringb");
  // Spaces and commas go and letters become lower case, but the ASCII sharp stays, so F# and F
  // remain different keys.
  EXPECT_EQ(tuningKey(" F# , Bb "), "f#bb");
  EXPECT_EQ(tuningKey("!!"), "");
  EXPECT_EQ(tuningKey("D\xE2\x99\xAF"), "d");  // a non-ASCII sign is dropped
}

TEST(StringFamilies, TableInSearchOrder) {
  struct Row {
    const char* name;
    Instrument instrument;
    // Slot names tell strings of the same letter apart: "B (low)" from "B", and "E" from the high
    // "e".
    std::vector<std::string> slots;
    std::vector<int> pitches;
  };
  const std::vector<Row> expected = {
      {"Bass EADG", Instrument::bass, {"E", "A", "D", "G"}, {28, 33, 38, 43}},
      {"Bass BEADG", Instrument::bass, {"B (low)", "E", "A", "D", "G"}, {23, 28, 33, 38, 43}},
      {"Bass EADGC", Instrument::bass, {"E", "A", "D", "G", "C"}, {28, 33, 38, 43, 48}},
      {"Bass BEADGC", Instrument::bass, {"B (low)", "E", "A", "D", "G", "C"}, {23, 28, 33, 38, 43, 48}},
      {"Guitar 6", Instrument::guitar, {"E", "A", "D", "G", "B", "e"}, {40, 45, 50, 55, 59, 64}},
      {"Guitar 7 (B)",
       Instrument::guitar,
       {"B (low)", "E", "A", "D", "G", "B", "e"},
       {35, 40, 45, 50, 55, 59, 64}},
      {"8-string",
       Instrument::guitar,
       {"low 8th", "low 7th", "E", "A", "D", "G", "B", "e"},
       {30, 35, 40, 45, 50, 55, 59, 64}},
  };
  const std::vector<StringFamily>& families = stringFamilies();
  ASSERT_EQ(families.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(families[i].name, expected[i].name);
    EXPECT_EQ(families[i].instrument, expected[i].instrument);
    std::vector<std::string> slots;
    std::vector<int> pitches;
    for (const TuningString& s : families[i].strings) {
      slots.push_back(s.slot);
      pitches.push_back(s.pitch);
    }
    EXPECT_EQ(slots, expected[i].slots) << expected[i].name;
    EXPECT_EQ(pitches, expected[i].pitches) << expected[i].name;
  }
  // Every preset's strings carry the slots of its family.
  for (const TuningRecord& preset : tuningPresets()) {
    const StringFamily* family = nullptr;
    // Keeps the pointer found so far when a name does not match; it stays null if no family fits,
    // which the next check reports before it is used.
    for (const StringFamily& f : families) family = f.name == preset.family ? &f : family;
    ASSERT_NE(family, nullptr) << preset.id;
    ASSERT_EQ(preset.strings.size(), family->strings.size()) << preset.id;
    for (std::size_t s = 0; s < preset.strings.size(); ++s) {
      // Slots are compared but pitches are not, because a preset may retune its family: the lowest
      // string of bass-half-down is 27 where the family has 28.
      EXPECT_EQ(preset.strings[s].slot, family->strings[s].slot) << preset.id;
    }
  }
}

TEST(ParseNote, ReadsNoteNames) {
  struct Case {
    const char* text;
    // Matters when the text has no octave: the nearest pitch of that name is taken, so "D" near 28
    // gives 26 rather than 38.
    int reference;
    std::optional<int> pitch;
  };
  // A written octave fixes the pitch, which may then leave 0 to 127: B9 is 131, so "B#9" gives
  // 132. Blanks around the name are accepted but not inside it, and the octave is a single digit
  // with an optional minus. The literals with a sharp or flat sign are split before the digit
  // because a hex escape would otherwise swallow it.
  const std::vector<Case> cases = {
      {"C4", 0, 60},
      {"Cb-1", 0, -1},
      {"B#", 0, 0},
      {"F#", 12, 6},   // 6 and 18 are equally near: the lower wins
      {"EB", 40, 40},  // an upper-case B after the letter is ignored
      {"Eb", 40, 39},
      {"bb", 46, 46},
      {"D", 28, 26},
      {"A", 23, 21},
      {"G", 127, 127},
      {"A", 200, 117},  // no candidate above 127
      {"F\xE2\x99\xAF"
       "2",
       0, 42},  // F♯2
      {"B\xE2\x99\xAD"
       "1",
       0, 34},  // B♭1
      {"  a1 ", 0, 33},
      {"C-5", 0, -48},
      {"B#9", 0, 132},
      {"", 0, std::nullopt},
      {"H", 0, std::nullopt},
      {"#", 0, std::nullopt},
      {"E-", 0, std::nullopt},
      {"E10", 0, std::nullopt},
      {"E#b", 0, std::nullopt},
      {"E 1", 0, std::nullopt},
      {"Eb1x", 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseNote(c.text, c.reference), c.pitch) << '"' << c.text << '"';
}

}  // namespace
}  // namespace brindlet
