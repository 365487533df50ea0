/*
 * Pins the plain-text tablature that textTab writes for a document: a header line, then rows of
 * bars with one line per string and optional lines for labels, fingers and techniques. Short
 * documents are compared as a whole, longer ones by single lines picked out with linesOf or
 * lineStarting. Spaces and dashes matter throughout, since the labels are placed by column.
 */
#include "document/text_tab.h"

#include <gtest/gtest.h>

#include <sstream>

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

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // The final newline adds no empty line, but the blank lines between rows of bars are kept and
  // count in the indices used below.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The line of the text that starts with the given prefix.
std::string lineStarting(const std::string& text, const std::string& prefix) {
  // The first match wins, so in a text of several rows of bars this gives the line of the first
  // row.
  for (const std::string& line : linesOf(text)) {
    if (line.rfind(prefix, 0) == 0) return line;
  }
  // A missing line comes back as readable text, so the failed comparison names the prefix that was
  // looked for.
  return "(no line starting with " + prefix + ")";
}

// The setter is a plain function pointer, so a lambda passed here can't capture anything.
TabEntry marked(TabEntry e, void (*set)(BarMarks&)) {
  BarMarks m;
  set(m);
  return withMarks(std::move(e), m);
}

std::vector<TabEntry> wholeNotes(int count, int string = 1) {
  std::vector<TabEntry> out;
  // The fret is the bar number counted from 1, which shows in the output which bar landed where.
  for (int i = 0; i < count; ++i) out.push_back(entry(1, {note(string, i + 1)}));
  return out;
}

TEST(TextTab, EmptyBassDocument) {
  EXPECT_EQ(textTab(newDocument()),
            "Bass EADG (E A D G) \xC2\xB7 4/4 \xC2\xB7 120 bpm\n"
            "\n"
            "G|---------|\n"
            "D|---------|\n"
            "A|---------|\n"
            "E|---------|\n");
}

TEST(TextTab, LegatoSlideAndTechniqueRow) {
  // A quarter takes the width of its widest sign plus four dashes, after one dash at the start of
  // the bar. The technique label counts as well: "PM" is two wide, so the last column has 6 and
  // the bar 1 + 6 + 5 + 6 + 6 = 24.
  const TabDocument doc = docWith({entry(4, {note(1, 3, {"legato"})}), entry(4, {note(1, 5)}),
                                   entry(4, {note(2, 7, {"slide"})}), entry(4, {note(2, 5, {"palmMute"})})});
  EXPECT_EQ(textTab(doc),
            "Bass EADG (E A D G) \xC2\xB7 4/4 \xC2\xB7 120 bpm\n"
            "\n"
            "G|------------------------|\n"
            "D|------------7\\----5-----|\n"
            "A|-3h----5----------------|\n"
            "E|------------------------|\n"
            "                    PM\n");
}

TEST(TextTab, NoteSigns) {
  const TabDocument doc =
      docWith({entry(8, {note(1, 5, {"dead"})}), entry(8, {note(1, 5, {"harmonic", "vibrato"})}),
               entry(8, {note(1, 5, {"bend"})}), entry(8, {note(1, 5, {"legato"})})});
  // An 8th adds three dashes to its sign. The last legato has no following note to compare with
  // and is written as h.
  EXPECT_EQ(lineStarting(textTab(doc), "A|"), "A|-x---<5>~---5b---5h---|");
  // Ghost notes, falling legato and slide, tied notes; rising ones keep h and /.
  const TabDocument more =
      docWith({entry(8, {note(1, 7, {"ghost", "legato", "slide"})}), entry(8, {note(1, 5, {"legato"})}),
               entry(8, {with(note(1, 9), [](TabNote& n) { n.tied = true; })}),
               entry(8, {note(1, 3, {"dead", "slide"})}), entry(8, {note(0, 1)})});
  EXPECT_EQ(lineStarting(textTab(more), "A|"), "A|-(7)p\\---5h------x/-------|");
}

TEST(TextTab, FingerRowsReadFromTheHighestString) {
  TabNote low = note(0, 3);
  low.lf = 1;
  low.rf = "i";
  TabNote high = note(2, 5);
  high.lf = 3;
  high.rf = "m";
  const std::string text = textTab(docWith({entry(2, {low, high}), rest(2)}));
  const std::vector<std::string> lines = linesOf(text);
  // Header, blank line, left-hand row, four strings and right-hand row make eight lines. Both
  // finger rows start with the higher string's finger, although the low note comes first in the
  // entry.
  ASSERT_EQ(lines.size(), 8u) << text;
  EXPECT_EQ(lines[2], "   31");
  EXPECT_EQ(lines[4], "D|-5-------------|");
  EXPECT_EQ(lines[7], "   mi");
}

TEST(TextTab, CarriedPieceHasNoLetters) {
  const std::string text = textTab(
      docWith({entry(2, {note(1, 5, {"palmMute"})}, true), entry(2, {note(1, 7, {"accent", "palmMute"})})}));
  // The half is cut at the barline, and its second piece writes neither fret nor technique, only a
  // quarter's four dashes after the leading one.
  EXPECT_EQ(lineStarting(text, "A|"), "A|-5-------7-------|-----|");
  // Techniques have a fixed order in this row: PM comes first although the note stores the accent
  // first.
  EXPECT_EQ(linesOf(text).back(), "   PM      PM,>");
}

TEST(TextTab, RepeatSignsEndingsAndCount) {
  std::vector<TabEntry> bars = wholeNotes(4);
  bars[0] = marked(bars[0], [](BarMarks& m) { m.repeatStart = true; });
  bars[1] = marked(bars[1], [](BarMarks& m) {
    m.repeatEnd = 3;
    m.ending = Ending::first;
  });
  bars[2] = marked(bars[2], [](BarMarks& m) { m.ending = Ending::last; });
  const std::string text = textTab(docWith(bars));
  EXPECT_EQ(lineStarting(text, "A|"), "A|:-1--------|-2--------:|-3--------|-4--------|");
  // An ending label starts at the beginning of its bar, while the repeat count is pushed to the
  // bar's right edge.
  EXPECT_EQ(linesOf(text)[2], "              1.-2.    x3 3.");
}

TEST(TextTab, RepeatCountThatDoesNotFitRunsPastTheBar) {
  SectionMark s = test::section("Long chorus");
  TabEntry e = entry(4, {note(0, 1)});
  BarMarks m;
  m.section = s;
  m.repeatEnd = 4;
  e.marks = m;
  const std::string text = textTab(docWith({e, entry(4, {note(0, 2)})}));
  // The bar is 11 columns wide; "[Long chorus]" alone is 13.
  EXPECT_EQ(linesOf(text)[2], "  [Long chorus] x4");
  EXPECT_EQ(lineStarting(text, "E|"), "E|-1----2----:|");
}

TEST(TextTab, EndingLabels) {
  std::vector<TabEntry> bars = wholeNotes(6);
  bars[0] = marked(bars[0], [](BarMarks& m) { m.ending = Ending::last; });  // no end sign before it
  bars[1] = marked(bars[1], [](BarMarks& m) { m.ending = Ending::first; });
  bars[2] = marked(bars[2], [](BarMarks& m) { m.repeatEnd = 4; });
  bars[3] = marked(bars[3], [](BarMarks& m) { m.ending = Ending::last; });
  bars[4] = marked(bars[4], [](BarMarks& m) { m.ending = Ending::first; });  // no end sign after it
  const std::vector<LayoutBar> layout = layoutBars(docWith(bars)).bars;
  // Bar 1 looks ahead to the end sign in bar 2 and gets passes 1 to 3 of 4; bar 3 looks back to it
  // and gets 4. A first ending with no end sign ahead still shows "1.", but a last ending with
  // none behind it shows nothing.
  const char* expected[] = {"", "1.-3.", "", "4.", "1.", ""};
  for (int bar = 0; bar < 6; ++bar) EXPECT_EQ(endingLabel(layout, bar), expected[bar]) << bar;
}

TEST(TextTab, BarRepeatSign) {
  const std::string text = textTab(docWith({entry(1, {note(1, 1)}), barRepeat(1)}));
  // The sign stands in the middle of a bar seven columns wide, in the second of four rows.
  EXPECT_EQ(lineStarting(text, "G|"), "G|----------|-------|");
  EXPECT_EQ(lineStarting(text, "D|"), "D|----------|---%---|");
  EXPECT_EQ(lineStarting(text, "A|"), "A|-1--------|-------|");
  TabDocument guitar = newDocument(presetTuning("guitar-standard"));
  guitar.tracks[0].entries.assign({barRepeat(1)});
  // Six strings: the third row from the top.
  EXPECT_EQ(lineStarting(textTab(guitar), "G|"), "G|---%---|");
}

TEST(TextTab, PacksBarsIntoEightyColumns) {
  const std::vector<std::string> seven = linesOf(textTab(docWith(wholeNotes(7))));
  ASSERT_EQ(seven.size(), 6u);
  // Two columns for the label and its line, then seven bars of 10 columns with a barline each: 2 +
  // 7 × 11 = 79. An eighth bar would make 90, so it starts a new row.
  EXPECT_EQ(seven[2].size(), 79u);
  const std::vector<std::string> eight = linesOf(textTab(docWith(wholeNotes(8))));
  ASSERT_EQ(eight.size(), 11u);
  EXPECT_EQ(eight[9], "A|-8--------|");

  std::vector<TabEntry> wide;
  for (int i = 0; i < 32; ++i) wide.push_back(entry(32, {note(0, 12)}));
  wide.push_back(entry(1, {note(0, 1)}));
  const std::vector<std::string> lines = linesOf(textTab(docWith(wide)));
  ASSERT_EQ(lines.size(), 11u);
  // A bar is never broken: 2 + 1 + 32 × 3 + 1 = 100 columns go over the limit, and the next bar
  // moves to a new row.
  EXPECT_EQ(lines[5].size(), 100u);
  EXPECT_EQ(lines[10], "E|-1--------|");
}

TEST(TextTab, SectionsAndDoubleBarLines) {
  std::vector<TabEntry> bars = wholeNotes(3);
  // This section is made with false and stays in the row. Bridge is made without it and starts a
  // new row although three short bars would fit. Both put a double line at the end of the bar
  // before.
  bars[1] = marked(bars[1], [](BarMarks& m) { m.section = test::section("Chorus", false); });
  bars[2] = marked(bars[2], [](BarMarks& m) { m.section = test::section("Bridge ♪"); });
  const std::string text = textTab(docWith(bars));
  EXPECT_EQ(text,
            "Bass EADG (E A D G) \xC2\xB7 4/4 \xC2\xB7 120 bpm\n"
            "\n"
            "             [Chorus]\n"
            "G|----------||----------||\n"
            "D|----------||----------||\n"
            "A|-1--------||-2--------||\n"
            "E|----------||----------||\n"
            "\n"
            "  [Bridge ♪]\n"
            "G|----------|\n"
            "D|----------|\n"
            "A|-3--------|\n"
            "E|----------|\n");
}

TEST(TextTab, CaptionsOfChangesAndWideLabels) {
  BarChange change;
  change.timeSignature = TimeSignature{3, 4};
  change.keySignature = -2;
  change.tempo = 90;
  std::vector<TabEntry> bars = wholeNotes(2);
  // A label whose UTF-8 is longer than its UTF-16 width.
  bars[0] = marked(bars[0], [](BarMarks& m) { m.section = test::section("\xF0\x9F\x8E\xB8 ✓", false); });
  // A dotted half fills the new 3/4 bar exactly.
  bars[1].duration = 2;
  bars[1].dotted = true;
  bars[1].marks = BarMarks{};
  bars[1].marks->change = change;
  TabDocument doc = docWith(bars);
  doc.keySignature = 2;
  const std::string text = textTab(doc);
  // The key appears in the header only when it isn't 0, and a later change is written above its
  // bar in the order time signature, key, tempo.
  EXPECT_EQ(linesOf(text)[0], "Bass EADG (E A D G) \xC2\xB7 4/4 \xC2\xB7 120 bpm \xC2\xB7 key D");
  EXPECT_EQ(linesOf(text)[2], "  [\xF0\x9F\x8E\xB8 ✓]     3/4 key Bb 90 bpm");
}

TEST(TextTab, HeaderAndStringLabels) {
  struct Case {
    const char* preset;
    const char* header;
    std::vector<std::string> rows;  // the label and bar line of each string row, from the top
  };
  // The header lists the strings from the lowest, the rows run from the highest. The top label is
  // in lower case only when the lowest string has the same letter: E and e in standard tuning, but
  // a capital E above the low B of seven strings.
  const Case cases[] = {
      {"guitar-standard", "Guitar standard (E A D G B E)", {"e|", "B|", "G|", "D|", "A|", "E|"}},
      {"guitar-dadgad", "Guitar DADGAD (D A D G A D)", {"d|", "A|", "G|", "D|", "A|", "D|"}},
      {"guitar-7-b", "Guitar 7-string (B) (B E A D G B E)", {"E|", "B|", "G|", "D|", "A|", "E|", "B|"}},
      {"bass-beadgc", "Bass BEADGC (B E A D G C)", {"C|", "G|", "D|", "A|", "E|", "B|"}},
  };
  for (const Case& c : cases) {
    TabDocument doc = newDocument(presetTuning(c.preset));
    const std::vector<std::string> lines = linesOf(textTab(doc));
    EXPECT_EQ(lines[0], std::string(c.header) + " \xC2\xB7 4/4 \xC2\xB7 120 bpm") << c.preset;
    ASSERT_EQ(lines.size(), c.rows.size() + 2) << c.preset;
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(lines[i + 2].substr(0, 2), c.rows[i]) << c.preset;
  }
  TuningRecord custom = *presetTuning("bass-drop-d");
  // With the id "custom" the header shows the name alone, without the list of strings in brackets.
  custom.id = "custom";
  custom.name = "Custom D A D G";
  TabDocument doc = newDocument(custom);
  doc.tracks[0].capo = 3;
  doc.timeSignature = {6, 8};
  doc.tempo = 70;
  EXPECT_EQ(textTabHeader(doc), "Custom D A D G \xC2\xB7 6/8 \xC2\xB7 70 bpm \xC2\xB7 capo 3");
}

TEST(TextTab, LabelsAreRightAligned) {
  TuningRecord tuning = *presetTuning("bass-eadg");
  // Index 0 is the lowest string, so this one is the top row. Black keys are named as flats here,
  // and the two-letter label makes the shorter ones move one column to the right to keep the bar
  // lines aligned.
  tuning.strings[3].pitch = 44;  // Ab
  tuning.strings[0].pitch = 27;  // Eb
  const std::vector<std::string> lines = linesOf(textTab(newDocument(tuning)));
  EXPECT_EQ(lines[2], "Ab|---------|");
  EXPECT_EQ(lines[3], " D|---------|");
  EXPECT_EQ(lines[5], "Eb|---------|");
}

}  // namespace
}  // namespace brindlet
