/*
 * Pins down the table of palette commands and the lookups built on it. The table's order matters
 * throughout: it is the list order of the palette, and search results keep it instead of being
 * ranked. findCommand matches a whole id and gives a pointer into the table, while searchCommands
 * matches typed words against the words of a row and gives a list of such pointers. CommandArgs,
 * tested last, is the name-to-text store that carries what was typed into the argument boxes.
 */
#include "editor/palette/palette_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace brindlet {
namespace {

// Turns rows into their ids so that a failed comparison prints names instead of addresses.
std::vector<std::string> idsOf(const std::vector<const PaletteCommand*>& rows) {
  std::vector<std::string> ids;
  for (const PaletteCommand* row : rows) ids.emplace_back(row->id);
  return ids;
}

// The expected order of the whole table, also used as the answer to a blank search. A new command
// has to be added here at the same place as in the table.
const std::vector<std::string> allIds = {
    "section",
    "removeSection",
    "timeSignature",
    "keySignature",
    "tempo",
    "pickup",
    "tuplet",
    "bendAmount",
    "tuning",
    "tuneString",
    "capo",
    "transpose",
    "stringModifier",
    "showStringModifiers",
    "resetStringModifiers",
    "pluckPattern",
    "metronome",
    "countIn",
    "exportPdf",
    "exportGp",
    "exportText",
    "loadAudio",
    "clearLoop",
    "closeAudio",
    "reconnectAudio",
    "save",
    "saveAs",
    "open",
    "new",
    "help",
};

TEST(PaletteTable, ThirtyUniqueRowsInListOrder) {
  std::vector<std::string> ids;
  std::set<std::string_view> unique;
  for (const PaletteCommand& row : paletteCommands) {
    ids.emplace_back(row.id);
    unique.insert(row.id);
  }
  EXPECT_EQ(ids, allIds);
  // A duplicate id would make the set smaller than the table, and a lookup by id could then reach
  // just one of the two rows.
  EXPECT_EQ(unique.size(), paletteCommands.size());
}

// The engine reads each box by its name, so these are the command's contract.
TEST(PaletteTable, ArgumentNamesAndWhichMayStayEmpty) {
  struct Case {
    const char* id;
    std::vector<std::string> names;
    std::vector<bool> optional;
  };
  const Case cases[] = {
      {"section", {"label", "time", "keySig", "tempo", "newLine"}, {false, true, true, true, true}},
      {"timeSignature", {"time"}, {false}},
      {"keySignature", {"keySig"}, {false}},
      {"tempo", {"bpm"}, {false}},
      {"pickup", {"beats"}, {false}},
      {"tuplet", {"size"}, {false}},
      {"bendAmount", {"amount"}, {false}},
      {"tuning", {"tuning"}, {false}},
      {"tuneString", {"string", "pitch"}, {false, false}},
      {"capo", {"fret"}, {false}},
      {"transpose", {"semitones"}, {false}},
      {"stringModifier", {"string"}, {false}},
      {"pluckPattern", {"pattern"}, {false}},
  };
  // Counting the rows with arguments catches a row that gained arguments but has no case below,
  // which the loop over the cases alone would miss.
  std::size_t withArgs = 0;
  for (const PaletteCommand& row : paletteCommands) withArgs += row.args.empty() ? 0 : 1;
  EXPECT_EQ(withArgs, std::size(cases));
  for (const Case& c : cases) {
    const PaletteCommand* row = findCommand(c.id);
    // The row is dereferenced next, so an unknown id must end the test here.
    ASSERT_NE(row, nullptr) << c.id;
    std::vector<std::string> names;
    std::vector<bool> optional;
    for (const PaletteArg& arg : row->args) {
      names.emplace_back(arg.name);
      optional.push_back(arg.optional);
      EXPECT_FALSE(arg.label.empty()) << c.id;
      EXPECT_FALSE(arg.placeholder.empty()) << c.id;
    }
    EXPECT_EQ(names, c.names) << c.id;
    EXPECT_EQ(optional, c.optional) << c.id;
  }
}

// The palette's form takes the one trailing "…" off the title of a command
// with arguments; the file rows run their key action.
TEST(PaletteTable, TitlesAndActions) {
  const std::string_view ellipsis = "…";
  for (const PaletteCommand& row : paletteCommands) {
    if (row.args.empty()) continue;
    // The sizes are unsigned, so a title shorter than the ellipsis would make the subtraction
    // below wrap around. Requiring a longer title also means something is left once the ellipsis
    // is cut off.
    ASSERT_GT(row.title.size(), ellipsis.size()) << row.id;
    EXPECT_EQ(row.title.substr(row.title.size() - ellipsis.size()), ellipsis) << row.id;
    // The first ellipsis found must also be the one at the end, so there is exactly one to remove.
    EXPECT_EQ(row.title.find(ellipsis), row.title.size() - ellipsis.size()) << row.id;
  }
  std::vector<std::pair<std::string, std::string>> actions;
  for (const PaletteCommand& row : paletteCommands) {
    if (row.action) actions.emplace_back(row.id, *row.action);
  }
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"save", "file.save"}, {"saveAs", "file.saveAs"}, {"open", "file.open"}, {"new", "file.new"}};
  EXPECT_EQ(actions, expected);
  EXPECT_EQ(findCommand("tempo")->title, "Tempo…");
  EXPECT_EQ(findCommand("countIn")->title, "Count-in on/off");
  EXPECT_EQ(findCommand("tempo")->args[0].placeholder, "20–400");
  EXPECT_FALSE(findCommand("capo")->keywords.has_value());
}

TEST(PaletteTable, FindCommandByExactId) {
  // Comparing addresses shows that the row itself is returned and not a copy. It also ties "help"
  // to index 29, the last of the 30 rows.
  EXPECT_EQ(findCommand("help"), &paletteCommands[29]);
  EXPECT_EQ(findCommand("foo"), nullptr);
  EXPECT_EQ(findCommand("Help"), nullptr);
  EXPECT_EQ(findCommand(""), nullptr);
}

// Query words may come in any order, but each must begin some word of the row's searched text:
// "pro guitar" finds exportGp, while "tempox" finds nothing because it is longer than the word it
// starts with. Case is ignored beyond ASCII, so the Kelvin sign matches a k, and the wide blank
// U+3000 splits words like a space. Punctuation typed in the query is kept, which is why "marker…"
// finds no row.
TEST(SearchCommands, PrefixOfSomeWordForEveryQueryWord) {
  struct Case {
    const char* query;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"ex", {"section", "removeSection", "exportPdf", "exportGp", "exportText"}},
      {"guitar pro", {"exportGp"}},
      {"pro guitar", {"exportGp"}},
      // "-" is no word character of a row, but the query splits only at blanks.
      {"count-in", {}},
      {"count in", {"countIn"}},
      {"on/off", {"metronome", "countIn"}},
      {"on", {"tuneString", "metronome", "countIn"}},
      {"EXPORT Pdf", {"exportPdf"}},
      {"  tempo\t", {"section", "tempo"}},
      {"gp7", {"exportGp"}},
      {"m4a", {"loadAudio"}},
      {"count\u3000in", {"countIn"}},
      {"\u212Aeys default", {"resetStringModifiers"}},
      {"marker…", {}},
      {"tempox", {}},
      {"zzz", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(idsOf(searchCommands(c.query)), c.ids) << c.query;
}

// A query of blanks holds no words, so no row can fail the match.
TEST(SearchCommands, EmptyOrBlankQueryGivesEveryRowInOrder) {
  EXPECT_EQ(idsOf(searchCommands("")), allIds);
  EXPECT_EQ(idsOf(searchCommands(" \t\n ")), allIds);
}

// Setting a name again replaces its text, and the blanks around a text are kept: trimming is left
// to whoever reads it. A command therefore can't tell a missing box from an empty one.
TEST(CommandArgs, MissingMemberReadsAsEmptyText) {
  CommandArgs args;
  args.set("label", "  Verse ");
  args.set("time", "");
  EXPECT_EQ(args.text("label"), "  Verse ");
  EXPECT_EQ(args.text("time"), "");
  EXPECT_EQ(args.text("tempo"), "");
  args.set("label", "Chorus");
  EXPECT_EQ(args.text("label"), "Chorus");
}

}  // namespace
}  // namespace brindlet
