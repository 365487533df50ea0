/*
 * Pins the alphaTex text written for a TabDocument, mostly by comparing whole strings. Documents
 * are put together from the test builders, with the local helpers adding bar marks; writeAlphaTex
 * gives the complete text, while texBody gives the bars line together with one BeatRef for each
 * entry. Further tests call the parts that the text depends on directly: quoting, ending numbers,
 * pitch names and accidental spelling.
 */
#include "document/score_text.h"

#include <gtest/gtest.h>

#include "tests/builders.h"

namespace brindlet {
namespace {

using test::barRepeat;
using test::docWith;
using test::entry;
using test::note;
using test::rest;
using test::with;
using test::withMarks;

// The bars line after bar 0's fixed metadata of a bass document in 4/4, C.
std::string beatsOf(const TabDocument& doc) {
  // The head is cut off by its length, so this helper suits only documents whose first bar writes
  // exactly this metadata; a section, key or pickup in bar 0 needs a comparison of the full line.
  const std::string bars = texBody(doc).bars;
  const std::string head = "\\ts(4 4) \\ks C \\clef F4 ";
  EXPECT_EQ(bars.rfind(head, 0), 0u) << bars;
  return bars.substr(head.size());
}

TabEntry withRepeat(TabEntry e, bool start, int end = 0, std::optional<Ending> ending = std::nullopt) {
  BarMarks m;
  m.repeatStart = start;
  // An end of 0 stands for no end sign, so repeatEnd stays unset rather than holding a count of 0.
  if (end > 0) m.repeatEnd = end;
  m.ending = ending;
  return withMarks(std::move(e), m);
}

TabEntry withSection(TabEntry e, SectionMark s) {
  BarMarks m;
  m.section = std::move(s);
  return withMarks(std::move(e), m);
}

TabEntry withChange(TabEntry e, BarChange c) {
  BarMarks m;
  m.change = c;
  return withMarks(std::move(e), m);
}

// A document without entries still writes one bar with a whole rest. That rest belongs to no
// entry, so the list of beats stays empty.
TEST(ScoreText, NewBassDocumentIsSixLines) {
  EXPECT_EQ(writeAlphaTex(newDocument()),
            "\\tempo 120\n"
            "\\track \"Bass\"\n"
            "\\instrument 33\n"
            "\\tuning(g2 d2 a1 e1)\n"
            "\\staff{score tabs}\n"
            "\\ts(4 4) \\ks C \\clef F4 r.1\n");
  EXPECT_TRUE(texBody(newDocument()).beats.empty());
}

// The capo line appears only when a capo is set, between the tuning and the staff. The tuning also
// decides the track name, the instrument and the clef.
TEST(ScoreText, GuitarWithCapo) {
  TabDocument doc = newDocument(presetTuning("guitar-standard"));
  doc.tracks[0].capo = 2;
  EXPECT_EQ(writeAlphaTex(doc),
            "\\tempo 120\n"
            "\\track \"Guitar\"\n"
            "\\instrument 27\n"
            "\\tuning(e4 b3 g3 d3 a2 e2)\n"
            "\\capo 2\n"
            "\\staff{score tabs}\n"
            "\\ts(4 4) \\ks C \\clef G2 r.1\n");
}

TEST(ScoreText, BeatAndNoteTexts) {
  TabEntry tripletChord = entry(8, {note(0, 3), note(2, 5)});
  tripletChord.triplet = true;
  TabEntry quint = entry(16, {note(1, 2)});
  quint.tuplet = 5;
  TabEntry dottedSept = entry(16, {note(1, 2)}, true);
  dottedSept.tuplet = 7;
  // A tied note writes "-" in place of its fret, but its effects still follow.
  TabEntry tiedAll =
      entry(4, {with(note(0, 3, {"accent", "bend", "palmMute"}), [](TabNote& n) { n.tied = true; })});
  struct Case {
    const char* what;
    TabEntry entry;
    const char* text;
  };
  // Strings are stored from the lowest as 0 but written from the highest as 1, so on four strings
  // the number is 4 minus the index: note(1, 5) becomes 5.3. A bend without a height is written
  // with the value 4.
  const Case cases[] = {
      {"quarter on the A string", entry(4, {note(1, 5)}), "5.3.4"},
      {"dotted 8th rest", rest(8, true), "r.8{d}"},
      {"8th-triplet chord, lowest string first", tripletChord, "(3.4 5.2).8{tu 3}"},
      {"16th quintuplet", quint, "2.3.16{tu 5}"},
      {"dotted septuplet", dottedSept, "2.3.16{d tu 7}"},
      {"dead note", entry(4, {note(0, 7, {"dead"})}), "x.4.4"},
      {"note effects in stored order",
       entry(4, {note(3, 2,
                      {"accent", "ghost", "harmonic", "legato", "letRing", "palmMute", "slide", "vibrato"})}),
       "2.1{ac g nh h lr pm sl v}.4"},
      {"bend without height", entry(4, {note(0, 5, {"bend"})}), "5.4{b (0 4)}.4"},
      {"bend of 2 quarter tones", entry(4, {with(note(0, 5, {"bend"}), [](TabNote& n) { n.bend = 2; })}),
       "5.4{b (0 2)}.4"},
      {"fingers",
       entry(4, {with(note(0, 5),
                      [](TabNote& n) {
                        // The stored finger is written one higher, so 1 becomes "lf 2".
                        n.lf = 1;
                        n.rf = "m";
                      })}),
       "5.4{lf 2 rf 3}.4"},
      {"slap and pop are beat effects", entry(4, {note(0, 0, {"slap"}), note(1, 2, {"pop"})}),
       "(0.4 2.3).4{s p}"},
      {"tied note keeps every effect", tiedAll, "-.4{ac b (0 4) pm}.4"},
      {"respell in C", entry(4, {with(note(0, 1), [](TabNote& n) { n.respell = true; })}),
       "1.4{acc forceFlat}.4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(beatsOf(docWith({c.entry})), c.text) << c.what;
  }
}

// Respelling asks for the opposite of what the key would choose. Flat keys (below 0) default to
// flats, so -2 gives forceSharp; 0 and the sharp keys give forceFlat.
TEST(ScoreText, RespellFollowsTheKeysDefault) {
  TabNote n = note(0, 1);
  n.respell = true;
  TabDocument doc = docWith({entry(4, {n})});
  doc.keySignature = -2;
  EXPECT_EQ(texBody(doc).bars, "\\ts(4 4) \\ks Bb \\clef F4 1.4{acc forceSharp}.4");
  doc.keySignature = 3;
  EXPECT_EQ(texBody(doc).bars, "\\ts(4 4) \\ks A \\clef F4 1.4{acc forceFlat}.4");
}

// The dotted half leaves one quarter of bar 0, so the following half is written as a quarter and a
// tied quarter. Its BeatRef names only the first piece: bar 0, beat 1.
TEST(ScoreText, NoteSplitAcrossTheBarlineIsTied) {
  const TabDocument doc = docWith({entry(2, {note(1, 5)}, true), entry(2, {note(1, 7)})});
  const TexBody body = texBody(doc);
  EXPECT_EQ(body.bars, "\\ts(4 4) \\ks C \\clef F4 5.3.2{d} 7.3.4 | -.3.4");
  EXPECT_EQ(body.beats, (std::vector<BeatRef>{{0, 0}, {0, 1}}));
}

// The half starts on the last quarter of bar 0 and is split there. Bend, dead, slap, accidental
// and finger belong to the attack and stay with the first piece; palm mute lasts, so the tied
// piece repeats it.
TEST(ScoreText, CarriedPieceKeepsOnlySustainTechniques) {
  TabNote n = note(0, 5, {"bend", "dead", "palmMute"});
  n.lf = 2;
  n.respell = true;
  const TabDocument doc = docWith({rest(2, true), entry(2, {n, note(1, 3, {"slap"})})});
  EXPECT_EQ(texBody(doc).bars,
            "\\ts(4 4) \\ks C \\clef F4 r.2{d} (x.4{b (0 4) pm acc forceFlat lf 3} 3.3).4{s} | "
            "(-.4{pm} -.3).4");
}

TEST(ScoreText, BarRepeatSignsWriteNoBeat) {
  const TabDocument doc = docWith(
      {entry(1, {note(0, 1)}), barRepeat(1), entry(1, {note(0, 2)}), barRepeat(2), entry(1, {note(0, 3)})});
  const TexBody body = texBody(doc);
  EXPECT_EQ(body.bars,
            "\\ts(4 4) \\ks C \\clef F4 1.4.1 | \\simile simple | 2.4.1 | \\simile firstofdouble | "
            "\\simile secondofdouble | 3.4.1");
  // The list has one item per entry, holding its bar and its beat in that bar. A sign has a bar
  // but no beat, and the two-bar sign names bar 3, the first of the two it covers, so the last
  // entry lands in bar 5.
  EXPECT_EQ(body.beats, (std::vector<BeatRef>{{0, 0}, {1, std::nullopt}, {2, 0}, {3, std::nullopt}, {5, 0}}));
}

TEST(ScoreText, SectionLabelIsQuotedWithApostrophes) {
  // Both the double quote and the backslash turn into an apostrophe, so a label can't end the
  // quoted string early or start an escape.
  EXPECT_EQ(texQuote("Say \"hi\" \\ there"), "\"Say 'hi' ' there\"");
  const TabDocument doc =
      docWith({entry(1, {note(0, 1)}), withSection(entry(1, {note(0, 2)}), test::section("A \"B\""))});
  // The double bar line of a section is written in the bar before it, here bar 0.
  EXPECT_EQ(texBody(doc).bars, "\\ts(4 4) \\ks C \\clef F4 \\db 1.4.1 | \\section \"A 'B'\" 2.4.1");
}

TEST(ScoreText, RepeatsAndEndings) {
  // With a count of n the first ending is played in passes 1 to n-1 and the last ending in pass n:
  // 3 gives (1 2) and (3), 2 gives (1) and (2).
  for (const auto& [count, first, last] :
       {std::tuple{3, "\\ae (1 2)", "\\ae (3)"}, {2, "\\ae (1)", "\\ae (2)"}}) {
    const TabDocument doc = docWith({entry(1, {note(0, 0)}), withRepeat(entry(1, {note(0, 1)}), true),
                                     withRepeat(entry(1, {note(0, 2)}), false, count, Ending::first),
                                     withRepeat(entry(1, {note(0, 3)}), false, 0, Ending::last)});
    EXPECT_EQ(texBody(doc).bars, "\\ts(4 4) \\ks C \\clef F4 0.4.1 | \\ro 1.4.1 | \\rc " +
                                     std::to_string(count) + " " + first + " 2.4.1 | " + last + " 3.4.1");
  }
}

TEST(ScoreText, EndingNumbers) {
  // Bars: 0 a first ending before any start sign, 1–2 repeated ×4 (2 first), 3 last,
  // 4 an end sign without a start (repeats from 0), 5 first ending after all.
  const TabDocument doc = docWith({withRepeat(entry(1, {note(0, 0)}), false, 0, Ending::first),
                                   withRepeat(entry(1, {note(0, 1)}), true),
                                   withRepeat(entry(1, {note(0, 2)}), false, 4, Ending::first),
                                   withRepeat(entry(1, {note(0, 3)}), false, 0, Ending::last),
                                   withRepeat(entry(1, {note(0, 3)}), false, 2, Ending::first),
                                   withRepeat(entry(1, {note(0, 3)}), false, 0, Ending::first)});
  const TrackLayout layout = layoutBars(doc);
  const std::vector<RepeatSpan> repeats = repeatsOf(layout.bars);
  // Bar 2 closes a repeat played four times, so it gets 1 to 3 and bar 3 gets 4. Bars 0 and 4 both
  // belong to the repeat with count 2 and get 1.
  const std::vector<std::vector<int>> expected = {{1}, {}, {1, 2, 3}, {4}, {1}, {}};
  for (int bar = 0; bar < 6; ++bar) {
    EXPECT_EQ(endingNumbers(layout.bars, repeats, bar), expected[static_cast<std::size_t>(bar)]) << bar;
  }
  // Bar 0's first ending lies in the span [0, 4] of the sign without a start;
  // bar 5's in none, so it has no item.
  EXPECT_EQ(texBody(doc).bars.rfind("\\ae"), texBody(doc).bars.find("\\ae (1) 3.4.1"));
  // A last ending with no repeat before it has no number to show, so the item is left out.
  TabDocument lastFirst = docWith({withRepeat(entry(1, {note(0, 0)}), false, 0, Ending::last)});
  EXPECT_EQ(texBody(lastFirst).bars.find("\\ae"), std::string::npos);
}

TEST(ScoreText, SectionsChangesAndPickup) {
  // A section in bar 0 changes that bar's time signature and key, but its tempo is not written:
  // the first line keeps the document's 120.
  SectionMark verse = test::section("Verse");
  verse.tempo = 90;
  verse.timeSignature = TimeSignature{3, 4};
  verse.keySignature = 2;
  TabDocument doc = docWith({withSection(entry(4, {note(0, 1)}), verse), entry(2, {note(0, 2)}, true)});
  std::string tex = writeAlphaTex(doc);
  EXPECT_EQ(tex.substr(0, 11), "\\tempo 120\n");
  // In 3/4 the dotted half after the quarter runs over the barline, so the match stops after the
  // first beat.
  EXPECT_NE(tex.find("\\section \"Verse\" \\ts(3 4) \\ks D \\clef F4 1.4.4 "), std::string::npos) << tex;
  EXPECT_EQ(tex.find("\\tempo 90"), std::string::npos) << tex;

  BarChange change;
  change.tempo = 100;
  change.keySignature = -1;
  doc = docWith({entry(4, {note(0, 1)}), entry(1, {note(0, 2)}), withChange(entry(1, {note(0, 3)}), change),
                 withSection(entry(1, {note(0, 4)}), test::section("B", false))});
  // 3360 ticks are one quarter, so the first entry fills the pickup bar alone, which is marked
  // with \ac, and each whole after it fills a bar.
  doc.pickupTicks = 3360;
  EXPECT_EQ(texBody(doc).bars,
            "\\ts(4 4) \\ks C \\clef F4 \\ac 1.4.4 | 2.4.1 | \\ks F \\tempo 100 \\db 3.4.1 | \\section \"B\" "
            "4.4.1");
}

TEST(ScoreText, PitchHelpers) {
  // The octave is the pitch divided by 12, rounded down, minus 1: 61 gives 5 - 1 = 4. Rounding
  // down matters below zero, where -1 gives -1 - 1 = -2 and the name b-2.
  const std::pair<int, const char*> names[] = {{23, "b0"}, {28, "e1"},  {40, "e2"},
                                               {64, "e4"}, {61, "c#4"}, {-1, "b-2"}};
  for (const auto& [pitch, name] : names) EXPECT_EQ(texPitchName(pitch), name);
  // 33 is the open A string; capo and fret are both added to it.
  EXPECT_EQ(soundingPitch(*presetTuning("bass-eadg"), 2, 1, 3), 33 + 2 + 3);
  // The negative pitches check that the remainder is brought back into 0 to 11: -2 counts as 10, a
  // black key, and -1 as 11, a white one.
  for (int pitch : {1, 3, 6, 8, 10, 61, -2}) EXPECT_TRUE(isBlackKey(pitch)) << pitch;
  for (int pitch : {0, 2, 4, 5, 7, 9, 11, 60, -1}) EXPECT_FALSE(isBlackKey(pitch)) << pitch;
  EXPECT_EQ(defaultSpelling(-1, 61), Spelling::flat);
  EXPECT_EQ(defaultSpelling(0, 61), Spelling::sharp);
}

}  // namespace
}  // namespace brindlet
