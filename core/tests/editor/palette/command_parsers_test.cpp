/*
 * Checks the parsers that turn text typed for a palette command into a key, a time signature, a
 * yes or no, a bend size or a number, and the function that turns a bend size back into words.
 * Most tests walk a table pairing a text with its expected value, where std::nullopt means the
 * text is refused. Each table check prints its text on failure, which identifies the broken row.
 * The functions are called directly, without an engine, and the tests share no state, so they can
 * run in any order.
 */
#include "editor/palette/command_parsers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace brindlet {
namespace {

TEST(ParseKeySignature, NamesFromTheKeyList) {
  struct Case {
    const char* text;
    std::optional<int> key;
  };
  // Sharps count up and flats count down, from -7 for "cb" to 7 for "c#". The note letter may have
  // either case, but a typed flat must be a lower-case b: "bb" gives -2 while "BB" is refused.
  // "Fb" would need eight flats, one more than the range holds.
  const Case cases[] = {
      {"bb", -2},
      {"F#", 6},
      {"G♭", -6},
      {"C", 0},
      {"  Eb ", -3},
      {"cb", -7},
      {"c#", 7},
      {"f♯", 6},
      {"g", 1},
      {"BB", std::nullopt},
      {"g major", std::nullopt},
      {"H", std::nullopt},
      {"", std::nullopt},
      {"Gbb", std::nullopt},
      {"B♭♭", std::nullopt},
      {"Fb", std::nullopt},
      {"#F", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseKeySignature(c.text), c.key) << c.text;
}

TEST(ParseTimeSignature, OneOrTwoDigitsEachSide) {
  struct Case {
    const char* text;
    std::optional<TimeSignature> time;
  };
  // Blanks and tabs around either number are skipped. The two-digit limit counts characters rather
  // than value, so "03/04" passes but "3/004" fails even though it would also read as 4. The upper
  // number stops at 32, and a full-width digit isn't accepted as a digit.
  const Case cases[] = {
      {"3/4", TimeSignature{3, 4}},
      {"6 / 8", TimeSignature{6, 8}},
      {" 7/8 ", TimeSignature{7, 8}},
      {"12\t/\t16", TimeSignature{12, 16}},
      {"32/32", TimeSignature{32, 32}},
      {"1/1", TimeSignature{1, 1}},
      {"03/04", TimeSignature{3, 4}},
      {"6/5", std::nullopt},
      {"0/4", std::nullopt},
      {"33/4", std::nullopt},
      {"3/4/4", std::nullopt},
      {"100/4", std::nullopt},
      {"3/004", std::nullopt},
      {"3/", std::nullopt},
      {"/4", std::nullopt},
      {"3 4", std::nullopt},
      {"3/4x", std::nullopt},
      {"-3/4", std::nullopt},
      {"３/4", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseTimeSignature(c.text), c.time) << c.text;
}

TEST(ParseYesNo, AnswersAndDefault) {
  struct Case {
    const char* text;
    std::optional<bool> answer;
  };
  // Every row passes true as the default, so the rows expecting false or std::nullopt prove that
  // the default doesn't replace an answer that was typed, even an unreadable one.
  const Case cases[] = {
      {"y", true},          {"Yes", true},       {" TRUE ", true},
      {"on", true},         {"n", false},        {"NO", false},
      {"False", false},     {"off", false},      {"maybe", std::nullopt},
      {"ye", std::nullopt}, {"1", std::nullopt}, {"yes!", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseYesNo(c.text, true), c.answer) << c.text;
  // Blank text is the one case that yields the default; it is tried with true and false so that a
  // fixed answer can't pass.
  EXPECT_EQ(parseYesNo("", true), true);
  EXPECT_EQ(parseYesNo("  ", false), false);
  EXPECT_EQ(parseYesNo("", false), false);
}

TEST(ParseBendAmount, StepsAsQuarterTones) {
  struct Case {
    const char* text;
    std::optional<int> quarterTones;
  };
  // A full step is 4 quarter tones, so "1 1/2" gives 1.5 * 4 = 6. The spelling counts as well as
  // the value: "0.50" is refused although "0.5" gives 2. Extra blanks may stand before the unit
  // word, but not inside the amount.
  const Case cases[] = {
      {"quarter", 1},
      {"1/4", 1},
      {"0.25", 1},
      {"half", 2},
      {"1/2", 2},
      {"0.5", 2},
      {"½", 2},
      {"full", 4},
      {"whole", 4},
      {"1", 4},
      {"1 1/2", 6},
      {"1.5", 6},
      {"1½", 6},
      {"2", 8},
      {"1/2 step", 2},
      {"full step", 4},
      {"2 steps", 8},
      {" Half  Steps ", 2},
      {"1 1/2 steps", 6},
      {"1/4 STEP", 1},
      {"1  1/2", std::nullopt},
      {"3", std::nullopt},
      {"steps", std::nullopt},
      {"", std::nullopt},
      {"1/4 stepss", std::nullopt},
      {"step 1", std::nullopt},
      {"0.50", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseBendAmount(c.text), c.quarterTones) << c.text;
}

TEST(BendNames, NoticeTexts) {
  EXPECT_EQ(bendName(1), "1/4 step");
  EXPECT_EQ(bendName(2), "half step");
  EXPECT_EQ(bendName(4), "full step");
  EXPECT_EQ(bendName(6), "1 1/2 steps");
  EXPECT_EQ(bendName(8), "2 steps");
  EXPECT_EQ(bendName(3), std::nullopt);
  // These amounts parse to 1, 2, 4, 6 and 8, which ties both directions together. The dereference
  // needs a parsed value, so list only amounts the parser accepts.
  for (const char* amount : {"1/4", "half", "1", "1.5", "2"}) {
    EXPECT_TRUE(bendName(*parseBendAmount(amount)).has_value()) << amount;
  }
}

TEST(ReadDecimal, OnlyPlainDecimalText) {
  struct Case {
    const char* text;
    Sign sign;
    std::optional<double> value;
  };
  // The point may lack digits on one side but not on both. Blanks are refused here, because
  // trimming is the job of readNumberArgument. Values are compared exactly, without a tolerance.
  const Case cases[] = {
      {"90", Sign::none, 90},
      {"1.5", Sign::none, 1.5},
      {".5", Sign::none, 0.5},
      {"5.", Sign::none, 5},
      {"007", Sign::none, 7},
      {"0.333", Sign::none, 0.333},
      {"-3", Sign::allowed, -3},
      {"+3", Sign::allowed, 3},
      {"-0.25", Sign::allowed, -0.25},
      {"-3", Sign::none, std::nullopt},
      {"+3", Sign::none, std::nullopt},
      {"--3", Sign::allowed, std::nullopt},
      {"3-", Sign::allowed, std::nullopt},
      {"1e2", Sign::allowed, std::nullopt},
      {"1E2", Sign::allowed, std::nullopt},
      {"0x5A", Sign::allowed, std::nullopt},
      {"0b1", Sign::allowed, std::nullopt},
      {"Infinity", Sign::allowed, std::nullopt},
      {"-Infinity", Sign::allowed, std::nullopt},
      {"NaN", Sign::allowed, std::nullopt},
      {"1.2.3", Sign::allowed, std::nullopt},
      {".", Sign::allowed, std::nullopt},
      {"-", Sign::allowed, std::nullopt},
      {"-.", Sign::allowed, std::nullopt},
      {"1,5", Sign::allowed, std::nullopt},
      {"1 000", Sign::allowed, std::nullopt},
      {"1_000", Sign::allowed, std::nullopt},
      {"٣", Sign::allowed, std::nullopt},
      {" 2", Sign::allowed, std::nullopt},
      {"", Sign::allowed, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(readDecimal(c.text, c.sign), c.value) << c.text;
}

TEST(ReadNumberArgument, TrimmedAndEmptyIsZero) {
  // Blank text reads as 0 and not as std::nullopt, so a caller for whom a missing value differs
  // from 0 must tell them apart itself.
  EXPECT_EQ(readNumberArgument(" 2 ", Sign::none), 2.0);
  EXPECT_EQ(readNumberArgument("\t-3\n", Sign::allowed), -3.0);
  EXPECT_EQ(readNumberArgument("", Sign::none), 0.0);
  EXPECT_EQ(readNumberArgument("   ", Sign::allowed), 0.0);
  EXPECT_EQ(readNumberArgument(" 1e2 ", Sign::allowed), std::nullopt);
  EXPECT_EQ(readNumberArgument("2 up", Sign::allowed), std::nullopt);
}

TEST(ParseTempo, WholeNumberFrom20To400) {
  struct Case {
    const char* text;
    std::optional<int> bpm;
  };
  // Whole means whole in value: "90.0" gives 90. Both limits are included, with 19 and 401 just
  // outside.
  const Case cases[] = {
      {"90", 90},
      {"20", 20},
      {"400", 400},
      {" 120 ", 120},
      {"90.0", 90},
      {"90.5", std::nullopt},
      {"19", std::nullopt},
      {"401", std::nullopt},
      {"", std::nullopt},
      {"fast", std::nullopt},
      {"1e2", std::nullopt},
      {"-90", std::nullopt},
      {"0x5A", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseTempo(c.text), c.bpm) << c.text;
}

}  // namespace
}  // namespace brindlet
