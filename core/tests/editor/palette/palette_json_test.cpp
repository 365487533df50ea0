/*
 * Checks both directions of the palette's JSON: command rows and search results written out, and
 * command arguments read in. The writers append to a string through a JsonWriter, and the results
 * are compared as exact text or parsed again. The reader returns an Expected, which holds either
 * the arguments or an error text naming what was refused.
 */
#include "editor/palette/palette_json.h"

#include <gtest/gtest.h>

#include <string>

namespace brindlet {
namespace {

// The result of findCommand is dereferenced unchecked, so the id must be one from the table.
// Indent 0 gives output on one line, which the exact comparisons rely on.
std::string rowJson(const char* id) {
  std::string out;
  JsonWriter w(out, 0);
  writePaletteCommandJson(w, *findCommand(id));
  return out;
}

// Optional members are left out rather than written as null or empty: "capo" has no keywords,
// "save" no args, and an argument that must be filled in carries no "optional".
TEST(PaletteJson, MembersOnlyWhereTheRowHasThem) {
  EXPECT_EQ(rowJson("capo"), R"({"id":"capo","title":"Capo…","args":[{"name":"fret","label":"Fret",)"
                             R"("placeholder":"2, 5… or 0 for none"}]})");
  EXPECT_EQ(rowJson("save"), R"({"id":"save","title":"Save","action":"file.save"})");
  EXPECT_EQ(rowJson("clearLoop"), R"({"id":"clearLoop","title":"Clear loop","keywords":"audio"})");
  EXPECT_EQ(
      rowJson("section"),
      R"j({"id":"section","title":"Section marker…","keywords":"exercise label double barline time key )j"
      R"j(tempo","args":[{"name":"label","label":"Label","placeholder":"Exercise 2"},)j"
      R"j({"name":"time","label":"Time signature","placeholder":"unchanged, e.g. 3/4","optional":true},)j"
      R"j({"name":"keySig","label":"Key","placeholder":"unchanged, e.g. G or Bb","optional":true},)j"
      R"j({"name":"tempo","label":"Tempo (bpm)","placeholder":"unchanged, e.g. 90","optional":true},)j"
      R"j({"name":"newLine","label":"Start on a new line","placeholder":"yes (type no for a song section)",)j"
      R"j("optional":true}]})j");
}

TEST(PaletteJson, TableAndSearchResultsReadBack) {
  std::string table;
  JsonWriter w(table, 2);
  writePaletteCommandsJson(w, paletteCommands);
  Json parsed;
  // A parse failure has to stop the test here, since the checks below index into the parsed array.
  ASSERT_TRUE(parseJson(table, parsed));
  ASSERT_EQ(parsed.size(), 30u);
  EXPECT_EQ(parsed[17].find("title")->asString(), "Count-in on/off");

  std::string ids;
  JsonWriter idWriter(ids, 0);
  writeCommandIdsJson(idWriter, searchCommands("on/off"));
  EXPECT_EQ(ids, R"(["metronome","countIn"])");
}

// Texts are kept untrimmed, and of two members with the same name the later one wins, so "label"
// reads "Chorus". An absent name reads the same as an empty text.
TEST(PaletteJson, ArgumentsAreAnObjectOfTexts) {
  Json json;
  ASSERT_TRUE(parseJson(R"({"label":" Verse ","time":"","label":"Chorus"})", json));
  Expected<CommandArgs> args = readCommandArgsJson(json);
  ASSERT_TRUE(args.ok()) << args.error();
  EXPECT_EQ(args->text("label"), "Chorus");
  EXPECT_EQ(args->text("time"), "");
  EXPECT_EQ(args->text("tempo"), "");

  // A default-constructed Json counts as a command without arguments, not as an error.
  EXPECT_TRUE(readCommandArgsJson(Json()).ok());
  EXPECT_TRUE(readCommandArgsJson(Json::object())->texts.empty());

  struct Case {
    const char* json;
    const char* error;
  };
  const Case refused[] = {
      {R"({"bpm":90})", "command argument \"bpm\" must be text"},
      {R"({"label":null})", "command argument \"label\" must be text"},
      {R"(["tempo"])", "command arguments must be an object of texts"},
      {R"("90")", "command arguments must be an object of texts"},
  };
  // One wrong member refuses the whole object, and the error quotes its name. Numbers and null are
  // not converted to text.
  for (const Case& c : refused) {
    ASSERT_TRUE(parseJson(c.json, json)) << c.json;
    Expected<CommandArgs> result = readCommandArgsJson(json);
    EXPECT_FALSE(result.ok()) << c.json;
    EXPECT_EQ(result.error(), c.error) << c.json;
  }
}

}  // namespace
}  // namespace brindlet
