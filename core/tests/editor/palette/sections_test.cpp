/*
 * Runs the section and removeSection commands on small documents and checks the marks they leave
 * on a bar. The typed texts become one SectionMark, stored on the first entry of the cursor's bar,
 * whichever entry of that bar the cursor is at. At the end of the document there is no such entry
 * yet, so the mark waits in pendingSection until the next note is entered. Other marks of the bar
 * and the undo history are checked along with it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "document/layout.h"
#include "editor/engine/engine.h"
#include "tests/builders.h"
#include "tests/editor/palette/command_checks.h"
#include "tests/engine_builders.h"

namespace brindlet {
namespace {

using test::argsOf;
using test::engineAt;
using test::hit;
using test::Notices;
using test::withMarks;

// The defaults stand for values the section leaves unchanged. A key is a signed count, sharps
// positive and flats negative: D is 2 and Bb is -2.
SectionMark mark(const char* label, bool newLine, std::optional<TimeSignature> ts = std::nullopt,
                 std::optional<int> key = std::nullopt, std::optional<int> tempo = std::nullopt) {
  return SectionMark{label, newLine, ts, key, tempo};
}

// Texts are trimmed and read without regard to case, so " NO " turns the new line off and "bb" is
// the key Bb. A blank box means unchanged, except for newLine, where blank means yes.
TEST(AddSection, TheBoxesBuildTheMarkOfTheCursorsBar) {
  struct Case {
    const char* what;
    CommandArgs args;
    SectionMark expected;
    const char* notice;
  };
  const Case cases[] = {
      {"a label alone, as the self-test gives it", argsOf({{"label", "Exercise 2"}}),
       mark("Exercise 2", true), "Section \"Exercise 2\""},
      {"every box empty but the label",
       argsOf({{"label", " Verse "}, {"time", " "}, {"keySig", ""}, {"tempo", "\t"}, {"newLine", ""}}),
       mark("Verse", true), "Section \"Verse\""},
      {"a song section on the same line", argsOf({{"label", "Chorus"}, {"newLine", " NO "}}),
       mark("Chorus", false), "Section \"Chorus\""},
      {"every value",
       argsOf({{"label", "Bridge"}, {"time", "6 / 8"}, {"keySig", "bb"}, {"tempo", "90"}, {"newLine", "y"}}),
       mark("Bridge", true, TimeSignature{6, 8}, -2, 90), "Section \"Bridge\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Eight quarter notes fill two 4/4 bars. Cursor 6 is in the middle of the second, so the mark
    // must land on entry 4, where that bar begins.
    EditorEngine e = engineAt(test::docWith(std::vector<TabEntry>(8, hit(4))), 6);
    EXPECT_EQ(e.runCommand("section", c.args), Notices{c.notice});
    // The marks are optional and dereferenced on the next line, so a missing one has to stop the
    // case.
    ASSERT_TRUE(e.entries()[4].marks);
    EXPECT_EQ(e.entries()[4].marks->section, c.expected);
    EXPECT_EQ(e.undoStack.size(), 1u);
    EXPECT_TRUE(e.dirty);
  }
}

// The old section is replaced as a whole and not merged: its 3/4 must not survive in the new one,
// although no time was typed. The repeat start is a separate mark and stays.
TEST(AddSection, ItReplacesTheSectionAndKeepsTheBarsOtherMarks) {
  BarMarks marks;
  marks.section = mark("Old", false, TimeSignature{3, 4});
  marks.repeatStart = true;
  EditorEngine e = engineAt(test::docWith({hit(1), withMarks(hit(1), marks), hit(1)}), 1);
  EXPECT_EQ(e.runCommand("section", argsOf({{"label", "New"}, {"tempo", "100"}})),
            Notices{"Section \"New\""});
  BarMarks expected;
  expected.section = mark("New", true, std::nullopt, std::nullopt, 100);
  expected.repeatStart = true;
  EXPECT_EQ(e.entries()[1].marks, expected);
  // The layout confirms the effect: without the old 3/4 the bar falls back to 4/4, and the new
  // section's line break takes hold.
  const TrackLayout layout = layoutBars(e.doc);
  EXPECT_EQ(layout.bars[1].timeSignature, (TimeSignature{4, 4}));
  EXPECT_TRUE(layout.bars[1].lineBreak);
}

TEST(AddSection, AtTheEndItWaitsForTheNextNote) {
  // Zero covers an empty document, and two covers a cursor behind the last full bar.
  for (const int count : {0, 2}) {
    SCOPED_TRACE(count);
    EditorEngine e = engineAt(test::docWith(test::wholeBars(count)), count);
    // A section already waiting is replaced by the next one, so there is at most one to place.
    e.pendingSection = mark("Earlier", true);
    EXPECT_EQ(e.runCommand("section", argsOf({{"label", "Coda"}, {"keySig", "D"}})),
              Notices{"Section \"Coda\" starts with the next note"});
    EXPECT_EQ(e.pendingSection, mark("Coda", true, std::nullopt, 2));
    EXPECT_EQ(e.status().pendingSection, "Coda");
    // Nothing in the document has changed yet, so there is nothing to save or undo.
    EXPECT_FALSE(e.dirty);
    EXPECT_TRUE(e.undoStack.empty());
    EXPECT_EQ(e.doc, test::docWith(test::wholeBars(count)));

    // Entering a note creates the entry that the waiting mark needs. The mark moves there and
    // pendingSection is emptied, so it can't be placed twice.
    test::press(e, "Digit5");
    ASSERT_TRUE(e.entries()[static_cast<std::size_t>(count)].marks);
    EXPECT_EQ(e.entries()[static_cast<std::size_t>(count)].marks->section,
              mark("Coda", true, std::nullopt, 2));
    EXPECT_EQ(e.pendingSection, std::nullopt);
  }
}

// At the end of the document, behind the last bar, the command acts on that last bar. This differs
// from adding a section, which would wait for the next note there.
TEST(RemoveSection, TheMarkerOfTheCursorsBarGoes) {
  struct Case {
    const char* what;
    int cursor;
  };
  // The section stands on bar 1 (entries 1 and 2).
  const Case cases[] = {
      {"before its first entry", 1},
      {"inside its bar", 2},
      {"at the end, after its bar", 3},
  };
  BarMarks marks;
  marks.section = mark("Verse", true, std::nullopt, std::nullopt, 90);
  marks.repeatStart = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorEngine e = engineAt(test::docWith({hit(1), withMarks(hit(2), marks), hit(2)}), c.cursor);
    e.pendingSection = mark("Waiting", true);
    EXPECT_EQ(e.runCommand("removeSection"), Notices{"Section marker removed"});
    BarMarks left;
    left.repeatStart = true;
    EXPECT_EQ(e.entries()[1].marks, left);
    EXPECT_EQ(e.pendingSection, mark("Waiting", true)) << "a waiting section is not touched";
    EXPECT_EQ(e.undoStack.size(), 1u);
  }
  // Cursor 0 is in the first bar, which has no section: the command does not search on to the
  // marker in the next bar.
  EditorEngine e = engineAt(test::docWith({hit(1), withMarks(hit(2), marks), hit(2)}), 0);
  EXPECT_EQ(e.runCommand("removeSection"), Notices{"No section marker at this bar"});
}

}  // namespace
}  // namespace brindlet
