/*
 * Checks how typed text becomes a tuning, and how changes of tuning, capo and pitch rewrite the
 * frets of a document. The edits work on the first track and either succeed with a message or
 * refuse with one. A refusal must leave the document equal to a copy taken before the call, which
 * is why many tests keep one. Expected frets follow from pitch: when a string's open pitch goes
 * down by two semitones, its frets go up by two. Ordinary notes must land on frets 0 to 24, while
 * dead notes are held to that range instead of causing a refusal.
 */
#include "document/tunings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/presets.h"
#include "tests/builders.h"

namespace brindlet {
namespace {

using test::deadNote;
using test::docOn;
using test::entry;
using test::hit;
using test::note;
using test::rest;
using test::wholeBars;

std::vector<int> pitchesOf(const TuningRecord& t) {
  std::vector<int> out;
  for (const TuningString& s : t.strings) out.push_back(s.pitch);
  return out;
}

std::vector<std::string> slotsOf(const TuningRecord& t) {
  std::vector<std::string> out;
  for (const TuningString& s : t.strings) out.push_back(s.slot);
  return out;
}

// One whole-note entry per bar, holding the given notes.
TabEntry bar(std::vector<TabNote> notes) { return entry(1, std::move(notes)); }

// Flattens the first track in entry order, then note order. An entry without notes adds nothing,
// so positions in the result match notes, not entries.
std::vector<int> fretsOf(const TabDocument& doc) {
  std::vector<int> out;
  for (const TabEntry& e : doc.tracks[0].entries) {
    for (const TabNote& n : e.notes) out.push_back(n.fret);
  }
  return out;
}

// The current tuning settles names that several instruments share: "standard" gives a bass or a
// guitar preset depending on it. A name found on one instrument alone can switch to that
// instrument, and case, commas and extra spaces don't matter.
TEST(ReadTuningText, PresetNamesChooseByInstrument) {
  struct Case {
    const char* current;
    const char* text;
    const char* preset;
  };
  const std::vector<Case> cases = {
      {"bass-eadg", "drop d", "bass-drop-d"},
      {"bass-eadg", "standard", "bass-eadg"},
      {"guitar-standard", "Drop D", "guitar-drop-d"},
      {"guitar-standard", "standard", "guitar-standard"},
      {"bass-beadg", "half-step down", "bass-half-down"},
      {"bass-eadg", "DADGAD", "guitar-dadgad"},  // the only preset of that name
      {"bass-eadg", "EADGBE", "guitar-standard"},
      {"bass-eadg", "7 string", "guitar-7-b"},
      {"guitar-standard", "bass-beadgc", "bass-beadgc"},
      {"bass-eadg", "E A D G C", "bass-eadgc"},  // the key of the letters names a preset
      {"bass-eadg", "D A D G", "bass-drop-d"},   // typed pitches equal to a preset
      {"bass-eadg", "D1 A1 D2 G2", "bass-drop-d"},
      {"bass-eadg", " D, A,D , G, ", "bass-drop-d"},
  };
  for (const Case& c : cases) {
    const Expected<TuningRecord> t = readTuningText(c.text, *presetTuning(c.current));
    // The assertion leaves the test before a failed result is dereferenced. The streamed t.error()
    // is evaluated just when the assertion fails, so it is not called on a good result.
    ASSERT_TRUE(t.ok()) << c.text << ": " << t.error();
    EXPECT_EQ(*t, *presetTuning(c.preset)) << c.current << " / " << c.text;
  }
}

// A letter without an octave takes the pitch nearest to a reference string. From EADG (28, 33, 38,
// 43), C G C F becomes 24, 31, 36, 41. When the number of letters differs from the current string
// count, the references come from a family with that many strings: A E A D G starts at 21, close
// to the low B at 23.
TEST(ReadTuningText, TypedPitchesMakeCustomTunings) {
  struct Case {
    const char* current;
    const char* text;
    const char* name;
    const char* family;
    Instrument instrument;
    std::vector<std::string> slots;
    std::vector<int> pitches;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"bass-eadg", "C G C F", "Custom C G C F", "Bass EADG", Instrument::bass,
       {"E", "A", "D", "G"}, {24, 31, 36, 41}},
      {"bass-eadgc", "D A D G C", "Custom D A D G C", "Bass EADGC", Instrument::bass,
       {"E", "A", "D", "G", "C"}, {26, 33, 38, 43, 48}},
      // Five pitches on a four- or six-string bass: the first five-string family.
      {"bass-eadg", "A E A D G", "Custom A E A D G", "Bass BEADG", Instrument::bass,
       {"B (low)", "E", "A", "D", "G"}, {21, 28, 33, 38, 43}},
      {"bass-beadgc", "C F Bb Eb Ab", "Custom C F Bb Eb Ab", "Bass BEADG", Instrument::bass,
       {"B (low)", "E", "A", "D", "G"}, {24, 29, 34, 39, 44}},
      {"guitar-standard", "F# B E A D G B E", "Custom F# B E A D G B E", "8-string", Instrument::guitar,
       {"low 8th", "low 7th", "E", "A", "D", "G", "B", "e"}, {30, 35, 40, 45, 50, 55, 59, 64}},
      // Read near the current pitches of the strings, not the family's defaults.
      {"bass-drop-d", "C# A D G", "Custom C# A D G", "Bass EADG", Instrument::bass,
       {"E", "A", "D", "G"}, {25, 33, 38, 43}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Slots come from the family and not from the typed letters, so a low string tuned to C still
    // answers to "E". Notes can then be matched by slot when the tuning changes.
    const Expected<TuningRecord> t = readTuningText(c.text, *presetTuning(c.current));
    ASSERT_TRUE(t.ok()) << c.text << ": " << t.error();
    EXPECT_EQ(t->id, "custom") << c.text;
    EXPECT_EQ(t->name, c.name);
    EXPECT_EQ(t->family, c.family) << c.text;
    EXPECT_EQ(t->instrument, c.instrument) << c.text;
    EXPECT_EQ(slotsOf(*t), c.slots) << c.text;
    EXPECT_EQ(pitchesOf(*t), c.pitches) << c.text;
  }
}

// The messages are compared in full because they differ by cause: no readable notes, wrong order,
// a string count with no family, or a bad note name. The suggested names follow the current
// instrument.
TEST(ReadTuningText, Refusals) {
  const std::string bassNames = "EADG, Drop D, half-step down, BEADG, EADGC, BEADGC";
  const std::string guitarNames = "standard, Drop D, half-step down, DADGAD, open G, 7-string (B)";
  struct Case {
    const char* current;
    const char* text;
    std::string error;
  };
  // Order is judged after octaves are chosen. From EADG, G D A E reads as 31, 38, 33, 40, which
  // falls at the third string. E E A D starts 28, 28, and equal pitches are refused too. For the
  // MIDI limits, Cb-1 would be -1 and B#9 would be 132.
  const std::vector<Case> cases = {
      {"bass-eadg", "!!", "Type a tuning, like Drop D, BEADG, or the pitches lowest first: D A D G"},
      {"bass-eadg", "G D A E", "List the strings lowest first, each higher than the one before"},
      {"bass-eadg", "E E A D", "List the strings lowest first, each higher than the one before"},
      {"bass-eadg", "  A D G ", "\"A D G\" isn't a tuning. Try " + bassNames + ", or pitches lowest first"},
      {"bass-eadg", "E", "\"E\" isn't a tuning. Try " + bassNames + ", or pitches lowest first"},
      {"guitar-standard", "D A D G",
       "\"D A D G\" isn't a tuning. Try " + guitarNames + ", or pitches lowest first"},
      {"bass-eadg", "E A D X", "\"X\" isn't a note name like E, F# or Bb1"},
      // Pitches outside MIDI 0 to 127 are no note names either.
      {"bass-eadg", "E-5 A D G", "\"E-5\" isn't a note name like E, F# or Bb1"},
      {"bass-eadg", "Cb-1 A D G", "\"Cb-1\" isn't a note name like E, F# or Bb1"},
      {"guitar-7-b", "B E A D G B B#9", "\"B#9\" isn't a note name like E, F# or Bb1"},
  };
  for (const Case& c : cases) {
    const Expected<TuningRecord> t = readTuningText(c.text, *presetTuning(c.current));
    ASSERT_FALSE(t.ok()) << c.text;
    EXPECT_EQ(t.error(), c.error);
  }
}

// The exact comparison is case-sensitive and comes first, which is how "e" finds string 5 and "E"
// string 0 on a standard guitar. The looser comparison ignores case, word order and parentheses
// but needs the whole set of words, so "b" on the seven-string finds B at 5 and not B (low) at 0.
// No match, or empty text, gives -1.
TEST(FindString, ExactSlotThenWordsInAnyOrder) {
  struct Case {
    const char* tuning;
    const char* text;
    int index;
  };
  const std::vector<Case> cases = {
      {"guitar-standard", "e", 5},      {"guitar-standard", "E", 0},   {"guitar-standard", "b", 4},
      {"guitar-standard", "low e", -1}, {"guitar-7-b", "low b", 0},    {"guitar-7-b", "B (low)", 0},
      {"guitar-7-b", "b", 5},           {"guitar-7-b", " LOW  b ", 0}, {"bass-beadg", "(low) B", 0},
      {"bass-eadg", "X", -1},           {"bass-eadg", "", -1},         {"bass-eadg", " g ", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findString(*presetTuning(c.tuning), c.text), c.index) << c.tuning << " / " << c.text;
  }
}

TEST(BarNumbers, CountFromOneWithThePickupAsBarOne) {
  TabDocument doc = docOn("bass-eadg", {hit(4), hit(2), hit(2), hit(1)});
  // The pickup is as long as the first quarter note, so that note fills bar 1 alone. The two half
  // notes then share bar 2 and the whole note is bar 3.
  doc.pickupTicks = 3360;
  EXPECT_EQ(barNumbers(doc), (std::vector<int>{1, 2, 2, 3}));
}

// refret passes the string index and fret of a note to the function and returns nullopt on success
// or the message of the first failure. New frets must not reach the document until the whole range
// has passed, or the notes before the failure would stay changed.
TEST(Refret, AllOrNothingNamingTheFirstFailingBar) {
  TabDocument doc = docOn("bass-eadg", {bar({note(0, 5)}), bar({note(1, 3), note(2, 1)}), bar({note(3, 0)})});
  const TabDocument before = doc;
  // The frets 5, 3, 1 and 0 become 3, 1, -1 and -2, so the first failure is the second note of bar
  // 2.
  const FretFunction down2 = [](int, int fret) -> Expected<int> { return fret - 2; };
  // Bar 1 would pass; bar 2's D-string note fails, bar 3's too.
  EXPECT_EQ(refret(doc, EntryRange{0, 3}, down2), "Bar 2: a note on the D string would need fret -1");
  EXPECT_EQ(doc, before);

  // A failure from the function itself gets the same bar prefix. Bars 1 and 2 are given fret 0
  // before bar 3 refuses, and those zeros must not be written.
  const FretFunction refuse = [](int string, int) -> Expected<int> {
    if (string == 3) return Failure{"no G here"};
    return 0;
  };
  EXPECT_EQ(refret(doc, EntryRange{0, 3}, refuse), "Bar 3: no G here");
  EXPECT_EQ(doc, before);

  // Only the range is rewritten; a dead note is held to the fret range.
  doc.tracks[0].entries.set(0, bar({deadNote(0, 1)}));
  const FretFunction up24 = [](int, int fret) -> Expected<int> { return fret + 24; };
  const FretFunction down30 = [](int, int fret) -> Expected<int> { return fret - 30; };
  // The dead note goes from 1 to -29 and is stored as 0. The next call adds 24 and lands exactly
  // on the highest fret, which stands. Bars 2 and 3 are outside the range and keep their frets.
  EXPECT_EQ(refret(doc, EntryRange{0, 1}, down30), std::nullopt);
  EXPECT_EQ(fretsOf(doc), (std::vector<int>{0, 3, 1, 0}));
  EXPECT_EQ(refret(doc, EntryRange{0, 1}, up24), std::nullopt);
  EXPECT_EQ(fretsOf(doc), (std::vector<int>{24, 3, 1, 0}));
}

TEST(SetTuning, KeepsPitchesOnTheSameStrings) {
  // Drop D to standard: the open low D cannot be played on an E string.
  TabDocument doc = docOn("bass-drop-d", {bar({note(0, 0)}), bar({note(0, 2), note(3, 5)})});
  TabDocument before = doc;
  // The lowest string rises from 26 to 28, so its frets fall by two. Fret 0 in bar 1 would become
  // -2, while fret 2 in bar 2 could have become 0.
  EditResult r = setTuning(doc, *presetTuning("bass-eadg"));
  EXPECT_EQ(r, refusal("Bar 1: a note on the E string would need fret -2"));
  EXPECT_EQ(doc, before);

  // A dead note never refuses on range.
  doc.tracks[0].entries.set(0, bar({deadNote(0, 0)}));
  // With the open note now dead, its -2 is stored as 0. The live note moves from 2 to 0, and the G
  // string keeps fret 5 because its pitch is the same in both tunings.
  r = setTuning(doc, *presetTuning("bass-eadg"));
  EXPECT_EQ(r, done("Tuning: Bass EADG"));
  EXPECT_EQ(fretsOf(doc), (std::vector<int>{0, 0, 5}));
  EXPECT_EQ(doc.tracks[0].tuning, *presetTuning("bass-eadg"));

  // Choosing the tuning already in use is a refusal, not an edit that changes nothing.
  EXPECT_EQ(setTuning(doc, *presetTuning("bass-eadg")), refusal("Already in Bass EADG"));

  // A string the new tuning lacks refuses even for a dead note.
  doc = docOn("bass-eadgc", {bar({note(1, 2)}), bar({deadNote(4, 3)})});
  before = doc;
  EXPECT_EQ(setTuning(doc, *presetTuning("bass-eadg")), refusal("Bar 2: the C string isn't in Bass EADG"));
  EXPECT_EQ(doc, before);
  // Once the dead note on the C string is gone, the change goes through: a string that the new
  // tuning lacks matters just when a note uses it.
  doc.tracks[0].entries.erase(1);
  EXPECT_TRUE(setTuning(doc, *presetTuning("bass-eadg")).ok);
  EXPECT_EQ(doc.tracks[0].entries[0].notes, (std::vector<TabNote>{note(1, 2)}));
}

TEST(SetTuning, MovesNotesBySlotAndRenamesTheTrack) {
  // Onto a five-string bass the notes move up one string index.
  TabDocument doc = docOn("bass-eadg", {bar({note(0, 3), note(3, 7)})});
  // The E slot is index 0 in EADG and index 1 in BEADG, at the same pitch, so string numbers
  // change and frets don't. The instrument is still a bass, so the track keeps its name.
  EXPECT_TRUE(setTuning(doc, *presetTuning("bass-beadg")).ok);
  EXPECT_EQ(doc.tracks[0].entries[0].notes, (std::vector<TabNote>{note(1, 3), note(4, 7)}));
  EXPECT_EQ(doc.tracks[0].name, "Bass");

  // Bass to guitar: same slots an octave up, so frets drop by 12.
  doc = docOn("bass-eadg", {bar({note(0, 12), note(2, 15)}), bar({deadNote(3, 3)})});
  // Frets 12 and 15 become 0 and 3. The dead note would go from 3 to -9 and is held at 0.
  EXPECT_EQ(setTuning(doc, *presetTuning("guitar-standard")), done("Tuning: Guitar standard"));
  EXPECT_EQ(doc.tracks[0].name, "Guitar");
  EXPECT_EQ(doc.tracks[0].entries[0].notes, (std::vector<TabNote>{note(0, 0), note(2, 3)}));
  EXPECT_EQ(fretsOf(doc), (std::vector<int>{0, 3, 0}));

  // Fret 11 is one short of the octave and gives -1. The refusal must also come before the track
  // is renamed.
  doc = docOn("bass-eadg", {bar({note(1, 11)})});
  EXPECT_EQ(setTuning(doc, *presetTuning("guitar-standard")),
            refusal("Bar 1: a note on the A string would need fret -1"));
  EXPECT_EQ(doc.tracks[0].name, "Bass");
}

TEST(RetuneString, BuildsTheNewTuning) {
  TabDocument doc = docOn("bass-eadg", {bar({note(0, 3), note(1, 3)})});
  // D is read as the one nearest to the current E, 26 against 28, so fret 3 becomes 5 on that
  // string and the A string is untouched. The resulting pitches equal a preset, whose id and name
  // are taken over.
  EXPECT_EQ(retuneString(doc, "E", "D"), done("Tuning: Bass Drop D"));
  EXPECT_EQ(doc.tracks[0].tuning.id, "bass-drop-d");
  EXPECT_EQ(fretsOf(doc), (std::vector<int>{5, 3}));

  doc = docOn("bass-beadg", {});
  // No preset has these pitches, so the id is custom and the name lists the letters. The family
  // and the slot "B (low)" stay, although the string now sounds an A at 21.
  EXPECT_EQ(retuneString(doc, "low B", "A"), done("Tuning: Custom A E A D G"));
  EXPECT_EQ(doc.tracks[0].tuning.id, "custom");
  EXPECT_EQ(doc.tracks[0].tuning.family, "Bass BEADG");
  EXPECT_EQ(doc.tracks[0].tuning.strings[0], (TuningString{"B (low)", 21}));
}

TEST(RetuneString, RefusalsLeaveTheDocumentAlone) {
  struct Case {
    const char* string;
    const char* pitch;
    const char* refusal;
  };
  // A is nearest to E at 33, which equals the next string and so is not below it. F#1 is 30, two
  // above E, so fret 3 in bar 1 could become 1 but fret 1 in bar 2 would become -1. Surrounding
  // spaces are trimmed before a name is quoted.
  const std::vector<Case> cases = {
      {"E", "A", "Each string must stay higher than the one below it"},
      {" X ", "D", "No \"X\" string. Strings: E, A, D, G"},
      {"E", " H2 ", "\"H2\" isn't a note name like E, F# or Bb1"},
      {"E", "C-5", "\"C-5\" isn't a note name like E, F# or Bb1"},
      {"E", "E", "Already in Bass EADG"},
      {"E", "F#1", "Bar 2: a note on the E string would need fret -1"},
  };
  for (const Case& c : cases) {
    TabDocument doc = docOn("bass-eadg", {bar({note(0, 3)}), bar({note(0, 1)})});
    const TabDocument before = doc;
    EXPECT_EQ(retuneString(doc, c.string, c.pitch), refusal(c.refusal)) << c.string << " " << c.pitch;
    EXPECT_EQ(doc, before);
  }
}

TEST(SetCapo, MovesFretsAgainstTheCapo) {
  TabDocument doc = docOn("bass-eadg", {bar({note(0, 5), deadNote(1, 1)}), bar({note(2, 2)})});
  // Frets are counted from the capo, so a capo at 2 takes two off each fret to keep the pitch: 5
  // becomes 3 and 2 becomes 0. The dead note at 1 is held at 0.
  EXPECT_EQ(setCapo(doc, 2), done("Capo at fret 2"));
  EXPECT_EQ(doc.tracks[0].capo, 2);
  EXPECT_EQ(fretsOf(doc), (std::vector<int>{3, 0, 0}));
  // Removing the capo adds the two back. The dead note ends at 2 and not at its first fret 1,
  // since the earlier step to 0 lost the difference.
  EXPECT_EQ(setCapo(doc, 0), done("Capo removed"));
  EXPECT_EQ(doc.tracks[0].capo, 0);
  EXPECT_EQ(fretsOf(doc), (std::vector<int>{5, 2, 2}));
}

// The requested fret is a double, so fractions, NaN and infinity reach the check and are refused
// instead of being rounded. Negative zero is out of range as well, while plain 0 means removing
// the capo and here finds none.
TEST(SetCapo, Refusals) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    int capo;
    double fret;
    const char* refusal;
  };
  const char* range = "Capo goes from 0 (none) to 23";
  const std::vector<Case> cases = {
      {0, 24, range},
      {0, -1, range},
      {0, 2.5, range},
      {0, -0.0, range},
      {0, nan, range},
      {0, std::numeric_limits<double>::infinity(), range},
      {0, 0, "There is no capo"},
      {3, 3, "The capo is already at fret 3"},
      {0, 3, "Bar 2: a note on the A string would need fret -1"},
  };
  for (const Case& c : cases) {
    TabDocument doc = docOn("bass-eadg", {bar({note(0, 5)}), bar({note(1, 2)})});
    // The capo is set directly on the track, without the fret changes of setCapo, so that the
    // cases start from the same frets. Moving from 0 to 3 takes 5 to 2 in bar 1, then fails on 2
    // to -1 in bar 2.
    doc.tracks[0].capo = c.capo;
    const TabDocument before = doc;
    EXPECT_EQ(setCapo(doc, c.fret), refusal(c.refusal)) << c.fret;
    EXPECT_EQ(doc, before);
  }
}

TEST(TransposeRange, MovesPitchesAndDropsSpellingsInTheRange) {
  TabNote spelled = note(0, 6);
  spelled.respell = true;
  TabDocument doc = docOn("bass-eadg", {bar({spelled}), bar({spelled, note(2, 3)}), bar({spelled})});
  // The range is half-open, so {1, 2} covers the middle bar alone. Its frets 6 and 3 become 5 and
  // 2, and its respell flag is cleared, while the same note in bars 1 and 3 keeps both fret and
  // flag.
  EXPECT_EQ(transposeRange(doc, EntryRange{1, 2}, -1), done("Transposed down 1 semitone"));
  EXPECT_EQ(fretsOf(doc), (std::vector<int>{6, 5, 2, 6}));
  EXPECT_TRUE(doc.tracks[0].entries[0].notes[0].respell);
  EXPECT_FALSE(doc.tracks[0].entries[1].notes[0].respell);
  EXPECT_TRUE(doc.tracks[0].entries[2].notes[0].respell);

  EXPECT_EQ(transposeRange(doc, EntryRange{0, 3}, 3), done("Transposed up 3 semitones"));
  EXPECT_EQ(fretsOf(doc), (std::vector<int>{9, 8, 5, 9}));
  EXPECT_EQ(transposeRange(doc, EntryRange{0, 3}, -2), done("Transposed down 2 semitones"));
}

TEST(TransposeRange, Refusals) {
  const char* range = "Transpose by a whole number of semitones, from -24 to 24, like 2 or -3";
  struct Case {
    EntryRange entries;
    double semitones;
    const char* refusal;
  };
  // Zero is refused although it lies between the limits, and so is a range holding just a rest.
  // Going up 2, the 23 in bar 3 would need 25, one past the last fret. Going down 2, the 1 in bar
  // 1 would need -1.
  const std::vector<Case> cases = {
      {{0, 4}, 0, range},
      {{0, 4}, -0.0, range},
      {{0, 4}, 25, range},
      {{0, 4}, -25, range},
      {{0, 4}, 2.5, range},
      {{0, 4}, std::numeric_limits<double>::quiet_NaN(), range},
      {{1, 2}, 2, "No notes to transpose"},
      {{0, 4}, 2, "Bar 3: a note on the A string would need fret 25"},
      {{0, 4}, -2, "Bar 1: a note on the E string would need fret -1"},
  };
  for (const Case& c : cases) {
    // The spelled note lets the comparison with the copy also show that a refused transposition
    // keeps the respell flag.
    TabNote spelled = note(0, 1);
    spelled.respell = true;
    TabDocument doc = docOn("bass-eadg", {bar({spelled}), rest(1), bar({note(1, 23)}), bar({note(2, 0)})});
    const TabDocument before = doc;
    EXPECT_EQ(transposeRange(doc, c.entries, c.semitones), refusal(c.refusal)) << c.semitones;
    EXPECT_EQ(doc, before);
  }
}

}  // namespace
}  // namespace brindlet
