/*
 * Checks the key-map parser by feeding it a small in-memory document, first whole and then with
 * one line replaced or its tail cut off. Each test starts from the same list of lines, joins it
 * into a text and compares the parsed rows or the error message. Since messages carry line
 * numbers, a line's position in that list is part of what is expected: inserting a line shifts the
 * indexes and numbers used for those after it. No file is opened; the file name is just a string
 * passed along.
 */
#include "keymap_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keymap_gen {
namespace {

// A small document that reads; each case below breaks one line of it.
const std::vector<std::string> kValid = {
    "## Fret keys",                                                   // 1
    "| key code | normal | caps |",                                   // 2
    "|---|---|---|",                                                  // 3
    "| `Digit1` | 1 | 13 |",                                          // 4
    "## String modifiers",                                            // 5
    "| family | none | Shift |",                                      // 6
    "|---|---|---|",                                                  // 7
    "| Bass EADG | E | A |",                                          // 8
    "## Bindings",                                                    // 9
    "| # | action | keys | code | mod | shift | alt |",               // 10
    "|---|---|---|---|---|---|---|",                                  // 11
    "| 1 | `entry.rest` | `Space` | `Space` | no | no | no |",        // 12
    "| 2 | `audio.playPause` | `\\` | `Backslash` | no | no | no |",  // 13
};

// Ends every line with a newline, the last included, so element i becomes line i + 1 of the
// document. An empty string still yields a line, which keeps the numbering of those after it.
std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

TEST(KeymapParse, ReadsTheThreeTables) {
  // The folders in the name are there to be dropped: "core/editor/t.md" must come out as "t.md".
  const ParseOutcome out = parseKeymap(join(kValid), "core/editor/t.md");
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.tables.generatedFrom, "t.md");
  // The size checks are fatal because indexing an empty vector in the lines below them would be
  // undefined behaviour.
  ASSERT_EQ(out.tables.frets.size(), 1u);
  EXPECT_EQ(out.tables.frets[0].code, "Digit1");
  EXPECT_EQ(out.tables.frets[0].caps, 13);
  ASSERT_EQ(out.tables.families.size(), 1u);
  EXPECT_EQ(out.tables.families[0].family, "Bass EADG");
  // Each slot is paired with its column's heading: "none | Shift" over "E | A" gives {none, E} and
  // {Shift, A}, in that order.
  EXPECT_EQ(out.tables.families[0].slots,
            (std::vector<std::pair<std::string, std::string>>{{"none", "E"}, {"Shift", "A"}}));
  ASSERT_EQ(out.tables.bindings.size(), 2u);
  // This literal and the one in the document both hold a single backslash, so the parser must take
  // it as it stands and not as an escape.
  EXPECT_EQ(out.tables.bindings[1].keys, "\\");
  // The backslash key becomes one escaped backslash in the C++ literal.
  EXPECT_NE(tableSource(out.tables).find(R"({"audio.playPause", "\\", "Backslash", false, false, false})"),
            std::string::npos);
}

TEST(KeymapParse, AbsentCombinationsAreLeftOut) {
  std::vector<std::string> lines = kValid;
  lines[7] = "| Bass EADG | - | A |";
  const ParseOutcome out = parseKeymap(join(lines), "t.md");
  ASSERT_TRUE(out.ok) << out.error;
  // The pair is dropped, not kept with an empty slot, so slots[0] need not be the first column.
  EXPECT_EQ(out.tables.families[0].slots, (std::vector<std::pair<std::string, std::string>>{{"Shift", "A"}}));
}

struct BrokenCase {
  int line;  // 1-based line of kValid to replace; 0 appends nothing
  std::string text;
  std::string error;
};

TEST(KeymapParse, RefusesAMalformedTableNamingFileAndLine) {
  const std::vector<BrokenCase> cases = {
      {4, "| `Digit1` | 1 |", "t.md:4: expected 3 cells, found 2"},
      {4, "| Digit1 | 1 | 13 |", "t.md:4: the key code must be written as code, like `Digit1`"},
      {4, "| `Digit 1` | 1 | 13 |", "t.md:4: \"Digit 1\" is not a key code (letters and digits only)"},
      {4, "| `Digit1 | 1 | 13 |", "t.md:4: a code span is not closed"},
      {4, "| `Digit1` | one | 13 |", "t.md:4: \"one\" is not a fret from 0 to 24"},
      {4, "| `Digit1` | 1 | 25 |", "t.md:4: \"25\" is not a fret from 0 to 24"},
      {4, "| `Digit1` | 1 | 13", "t.md:4: a table row starts and ends with |"},
      {2, "| key | normal | caps |",
       "t.md:2: the fret-key table needs the columns \"key code | normal | caps\""},
      {3, "", "t.md:2: the table's header has no separator row (|---|) under it"},
      {6, "| family | none | Meta |", "t.md:6: \"Meta\" is not a modifier combination"},
      {6, "| family | none | none |", "t.md:6: the combination \"none\" has two columns"},
      {8, "| Bass EADG | E | E |",
       "t.md:8: the slot \"E\" has two combinations in \"Bass EADG\" (none and Shift)"},
      {8, "| Bass EADG | E |  |", "t.md:8: a slot cell is empty; write - for no string"},
      {13, "| 3 | `edit.undo` | `Mod+Z` | `KeyZ` | yes | no | no |",
       "t.md:13: the row number is \"3\" where 2 was expected"},
      {13, "| 2 | `entry.rest` | `Mod+Z` | `KeyZ` | yes | no | no |",
       "t.md:13: the action entry.rest is already bound at line 12"},
      {13, "| 2 | `undo` | `Mod+Z` | `KeyZ` | yes | no | no |",
       "t.md:13: \"undo\" is not an action id like group.name"},
      {13, "| 2 | `edit.undo` | `Space` | `Space` | no | no | no |",
       "t.md:13: the key Space is already bound at line 12 (entry.rest)"},
      {13, "| 2 | `edit.undo` | `1` | `Digit1` | no | no | no |",
       "t.md:13: Digit1 is a fret key (line 4) and can't carry a binding"},
      {13, "| 2 | `edit.undo` | `Mod+Z` | `KeyZ` | maybe | no | no |",
       "t.md:13: \"maybe\" in the mod column must be yes or no"},
      {13, "| 2 | `edit.undo` | `Z` | `KeyZ` | yes | no | no |",
       "t.md:13: the keys \"Z\" don't name Mod, but mod is yes"},
      {13, "| 2 | `edit.undo` | `Shift+Z` | `KeyZ` | no | no | no |",
       "t.md:13: the keys \"Shift+Z\" name Shift, but shift is no"},
      {13, "| 2 | `edit.undo` | `Ctrl+Z` | `KeyZ` | no | no | no |",
       "t.md:13: the keys \"Ctrl+Z\" name Ctrl; write Mod for the command modifier"},
      {9, "## Keys", "t.md:10: a table outside the sections"},
      {5, "## Fret keys", "t.md:5: the section \"## Fret keys\" is already at line 1"},
  };
  for (const BrokenCase& c : cases) {
    // A fresh copy for each case keeps one broken line from affecting the next case.
    std::vector<std::string> lines = kValid;
    lines[static_cast<std::size_t>(c.line - 1)] = c.text;
    const ParseOutcome out = parseKeymap(join(lines), "t.md");
    // Non-fatal checks let the remaining cases run, and the printed text tells which one failed.
    EXPECT_FALSE(out.ok) << c.text;
    // Only the start of the message is compared, so it may go on after the expected text. A
    // shorter message is compared whole and fails.
    EXPECT_EQ(out.error.substr(0, c.error.size()), c.error) << c.text;
  }
}

TEST(KeymapParse, RefusesAMissingSectionOrTable) {
  std::vector<std::string> noBindings(kValid.begin(), kValid.begin() + 8);
  // A section that is absent has no place to point at, so this message carries no line number.
  EXPECT_EQ(parseKeymap(join(noBindings), "t.md").error, "t.md: no \"## Bindings\" section");

  std::vector<std::string> noTable(kValid.begin(), kValid.begin() + 9);
  // With the heading as the last line, the fault is placed on the heading itself.
  EXPECT_EQ(parseKeymap(join(noTable), "t.md").error, "t.md:9: the section \"## Bindings\" has no table");

  std::vector<std::string> noRows(kValid.begin(), kValid.begin() + 11);
  EXPECT_EQ(parseKeymap(join(noRows), "t.md").error, "t.md:10: the table of \"## Bindings\" has no rows");
}

}  // namespace
}  // namespace keymap_gen
