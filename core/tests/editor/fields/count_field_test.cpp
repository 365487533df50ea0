/*
 * Checks the field that sets how often a run of bars is played. Ctrl+R opens it on the cursor's
 * bar or on the selected bars, up to two digits are typed, and Return writes the repeat signs as
 * one undo step. Typing changes only the field's text, so the document must stay equal to the
 * starting one until Return is accepted. The outcome is read from the laid-out bars and not from
 * the marks on the entries.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "document/layout.h"
#include "editor/engine/engine.h"
#include "tests/builders.h"
#include "tests/engine_builders.h"

namespace brindlet {
namespace {

using test::docWith;
using test::hit;
using test::Notices;
using test::press;
using test::wholeBars;
using test::withMarks;

// Three bars of whole notes, with a repeat over bar 0 played three times
// when `repeated`.
TabDocument threeBars(bool repeated) {
  // One whole note fills a bar, so entry n is bar n throughout these tests.
  std::vector<TabEntry> entries = wholeBars(3);
  if (repeated) {
    BarMarks m;
    m.repeatStart = true;
    m.repeatEnd = 3;
    // The start and end signs share one entry because bar 0 has no other to hold them.
    entries[0] = withMarks(hit(1), m);
  }
  return docWith(entries);
}

// Each span reads first bar, last bar, times played, with both bars included: {1, 2, 3} is bars 1
// and 2 played three times.
std::vector<RepeatSpan> repeats(const EditorEngine& e) { return repeatsOf(layoutBars(e.doc).bars); }

// The outcome depends on whether the bar already has a repeat. A count below 2 is refused for a
// new repeat, since there is nothing to remove, but takes an existing one away.
TEST(CountField, KeyScripts) {
  struct Case {
    const char* what;
    bool existing;       // the cursor's bar holds a repeat played 3 times
    const char* script;  // after Mod+R
    Notices notices;
    std::optional<std::string> open;  // the field's text when it stays open
    std::vector<RepeatSpan> after;
  };
  const char* const help = "Repeat count: type a number, Return to confirm, Esc to cancel";
  // With nothing typed the field shows and commits a starting count: 2 for a new repeat, the
  // present count for an existing one. The first digit replaces that count instead of joining it,
  // so 4 on an existing 3 gives 4 and not 34. Leading zeros are kept in the text but not in the
  // value: 07 is 7, and 01 counts as 1.
  const std::vector<Case> cases = {
      {"Return on a new repeat", false, "Enter", {"Repeat \u00d72"}, {}, {{0, 0, 2}}},
      {"two digits", false, "Digit1 Digit2 Enter", {"Repeat \u00d712"}, {}, {{0, 0, 12}}},
      {"07 reads 7", false, "Digit0 Digit7 Enter", {"Repeat \u00d77"}, {}, {{0, 0, 7}}},
      {"99", false, "Digit9 Digit9 Enter", {"Repeat \u00d799"}, {}, {{0, 0, 99}}},
      {"a third digit", false, "Digit1 Digit2 Digit3", {"Up to 99 times"}, "12", {}},
      {"1 on a new repeat", false, "Digit1 Enter", {"A repeat plays at least twice"}, "1", {}},
      {"00 on a new repeat", false, "Digit0 Digit0 Enter", {"A repeat plays at least twice"}, "00", {}},
      {"Caps Lock plays no part",
       false,
       "Caps+Digit5 Caps+Enter",
       {"Upper octave on", "Repeat \u00d75"},
       {},
       {{0, 0, 5}}},
      {"Backspace drops a digit",
       false,
       "Digit4 Digit5 Backspace Enter",
       {"Repeat \u00d74"},
       {},
       {{0, 0, 4}}},
      {"Backspace on nothing says nothing", false, "Backspace Backspace", {}, "2", {}},
      {"digits with a modifier, other keys",
       false,
       "Shift+Digit5 Ctrl+Digit5 Minus Backquote Period Space",
       {help, help, help, help, help, help},
       "2",
       {}},
      {"Return keeps an existing count", true, "Enter", {"Repeat \u00d73"}, {}, {{0, 0, 3}}},
      {"a new count", true, "Digit4 Enter", {"Repeat \u00d74"}, {}, {{0, 0, 4}}},
      {"1 removes an existing repeat", true, "Digit1 Enter", {"Repeat removed"}, {}, {}},
      {"0 too", true, "Digit0 Enter", {"Repeat removed"}, {}, {}},
      {"01 too", true, "Digit0 Digit1 Enter", {"Repeat removed"}, {}, {}},
  };
  for (const Case& c : cases) {
    const TabDocument doc = threeBars(c.existing);
    EditorEngine e(test::startingWith(doc));
    // Behind entry 0, so the cursor's bar is bar 0 and the spans below begin there.
    e.cursor = 1;
    press(e, "Ctrl+KeyR");
    ASSERT_TRUE(e.field) << c.what;
    EXPECT_EQ(press(e, c.script), c.notices) << c.what;
    // Having a text here means that the field is expected to stay open; a refusal must leave both
    // the text and the document as they were.
    if (c.open) {
      ASSERT_TRUE(e.field) << c.what;
      EXPECT_EQ(fieldText(*e.field), *c.open) << c.what;
      EXPECT_EQ(e.doc, doc) << c.what;
      EXPECT_TRUE(e.undoStack.empty()) << c.what;
      continue;
    }
    EXPECT_FALSE(e.field) << c.what;
    EXPECT_EQ(repeats(e), c.after) << c.what;
    // One step, also when the count stayed as it was.
    EXPECT_EQ(e.undoStack.size(), 1u) << c.what;
    EXPECT_TRUE(e.dirty) << c.what;
    // A single undo must restore the marks exactly, for a new, changed or removed repeat alike.
    press(e, "Ctrl+KeyZ");
    EXPECT_EQ(e.doc, doc) << c.what;
  }
}

// With a selection the repeat spans its bars, not just the bar at the cursor.
TEST(CountField, ARepeatOverSelectedBars) {
  EditorEngine e(test::startingWith(threeBars(false)));
  e.cursor = 3;
  // Anchor 1 and cursor 3 select entries 1 and 2, the end being exclusive, while the resulting
  // span names its last bar and so ends at 2.
  e.anchor = 1;
  press(e, "Ctrl+KeyR Digit3 Enter");
  EXPECT_EQ(repeats(e), (std::vector<RepeatSpan>{{1, 2, 3}}));
  // The selection stays; Mod+R on it edits that repeat.
  EXPECT_EQ(e.selection(), (EntryRange{1, 3}));
  // Because the selection now matches an existing repeat, the field offers removal and starts from
  // that repeat's own count of 3.
  EXPECT_EQ(press(e, "Ctrl+KeyR"), Notices{"Repeat count: type a number and Return; 1 removes the repeat"});
  EXPECT_EQ(fieldText(*e.field), "3");
}

// The start sign could still be written to bar 1, but the end sign would have no entry to sit on.
// Return has to find that out before it writes either.
TEST(CountField, BarsThatMovedWhileItWasOpenGetNoHalfRepeat) {
  // The field opens on bars 1-2; then the document loses bar 2 (a palette
  // command can change it while a field is open).
  EditorEngine e(test::startingWith(threeBars(false)));
  e.cursor = 3;
  e.anchor = 1;
  press(e, "Ctrl+KeyR");
  // Index 2 is the third bar, which the notice below calls bar 3 because it counts from one.
  e.entries().erase(2);
  EXPECT_EQ(press(e, "Enter"), Notices{"Bar 3 has no note of its own to hold the repeat sign"});
  EXPECT_TRUE(e.field);
  // Neither sign was written and no undo step was made, so the refused Return leaves no trace in
  // the document.
  EXPECT_EQ(repeats(e), std::vector<RepeatSpan>{});
  EXPECT_TRUE(e.undoStack.empty());
}

}  // namespace
}  // namespace brindlet
