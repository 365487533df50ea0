/*
 * Checks the tick arithmetic that layout builds on: the length of an entry, the splitting of a
 * tick count into plain note values, and the filling of unfinished tuplet groups. A whole note is
 * 13440 ticks, which divides evenly by 3, 5 and 7, so the tuplet lengths tested here come out as
 * whole numbers.
 */
#include "document/rhythm.h"

#include <gtest/gtest.h>

#include "tests/builders.h"

namespace brindlet {
namespace {

using test::hit;
using test::triplet;
using test::tuplet;

TEST(Rhythm, EntryTicks) {
  TabEntry both = triplet(8);
  // With both fields set the triplet must win: 1680 * 2 / 3 = 1120, where a quintuplet would give
  // 1344.
  both.tuplet = 5;
  const struct {
    TabEntry entry;
    Ticks ticks;
    const char* what;
  } cases[] = {
      {hit(4, true), 5040, "dotted quarter"},
      {triplet(8), 1120, "8th triplet"},
      {triplet(8, true), 1680, "dotted 8th triplet"},
      {tuplet(5, 16), 672, "16th quintuplet"},
      {tuplet(6, 16), 560, "16th sextuplet"},
      {tuplet(7, 16), 480, "16th septuplet"},
      {tuplet(7, 1), 7680, "whole septuplet"},
      {both, 1120, "triplet wins over tuplet"},
      {hit(3), 0, "a value outside the table"},
      {tuplet(4, 4), 3360, "a tuplet size outside the table is no group"},
  };
  for (const auto& c : cases) EXPECT_EQ(entryTicks(c.entry), c.ticks) << c.what;
}

TEST(Rhythm, TupletRatioAndSizes) {
  // Multiplied crosswise, the check holds whether or not a ratio is stored in lowest terms, and no
  // integer division can hide an error.
  EXPECT_EQ(tupletRatio(3).num * 3, tupletRatio(3).den * 2);
  EXPECT_EQ(tupletRatio(6).num * 6, 4 * tupletRatio(6).den);
  EXPECT_EQ(tupletOf(false, 3), std::nullopt);  // a group of 3 is only ever a triplet
  EXPECT_EQ(tupletOf(true, std::nullopt), 3);
  EXPECT_EQ(tupletOf(false, 7), 7);
}

std::vector<PlainValue> values(std::initializer_list<std::pair<int, bool>> list) {
  std::vector<PlainValue> out;
  for (auto [d, dot] : list) out.push_back(PlainValue{d, dot});
  return out;
}

// Values are tried from the largest down, but one that would leave 210 ticks is passed over: 1470
// is 840 + 630, not a dotted 16th of 1260 with 210 to spare. Zero ticks give an empty list, which
// differs from the missing result for a count that cannot be written.
TEST(Rhythm, SplitPlain) {
  const struct {
    Ticks ticks;
    std::vector<PlainValue> expected;
  } cases[] = {
      {0, {}},
      {13440, values({{1, false}})},
      {20160, values({{1, true}})},
      {33600, values({{1, true}, {1, false}})},
      {2100, values({{8, false}, {32, false}})},
      {1050, values({{32, true}, {32, false}})},
      {1470, values({{16, false}, {32, true}})},
      {630, values({{32, true}})},
  };
  for (const auto& c : cases) {
    const auto split = splitPlain(c.ticks);
    ASSERT_TRUE(split.has_value()) << c.ticks;
    EXPECT_EQ(*split, c.expected) << c.ticks;
  }
  for (Ticks bad : {Ticks{210}, Ticks{1120}, Ticks{-420}, Ticks{100}}) {
    EXPECT_FALSE(splitPlain(bad).has_value()) << bad;
  }
  EXPECT_EQ(splitPlainError(1120), "cannot write 1120 ticks with plain note values");
}

TEST(Rhythm, SplitPlainWritesEveryWritableCountExactly) {
  for (Ticks t = 0; t <= 3 * 13440; t += 210) {
    const auto split = splitPlain(t);
    // Of all multiples of 210 up to three whole notes, 210 itself is the one that cannot be
    // written, being half of a 32nd.
    ASSERT_EQ(split.has_value(), t != 210) << t;
    if (!split) continue;
    Ticks sum = 0;
    for (const PlainValue& v : *split) sum += plainTicks(v.duration, v.dotted);
    EXPECT_EQ(sum, t);
  }
}

TEST(Rhythm, TupletRests) {
  EXPECT_EQ(tupletRests(2240, 3), (std::vector<int>{4}));
  // Rests are named by their written value but fill the shortened length: a triplet 8th and 16th
  // last 1120 + 560 = 1680. A length that cannot be filled gives an empty list.
  EXPECT_EQ(tupletRests(1680, 3), (std::vector<int>{8, 16}));
  EXPECT_EQ(tupletRests(2016, 5), (std::vector<int>{8, 16}));
  EXPECT_EQ(tupletRests(1920, 7), (std::vector<int>{4}));
  EXPECT_TRUE(tupletRests(100, 3).empty());
}

TEST(Rhythm, OpenTupletGap) {
  const auto gap = [](std::vector<TabEntry> entries) {
    const EntryList list(std::move(entries));
    // Passing the list's size puts the cursor after the last entry, so the whole list is examined.
    return openTupletGap(list, list.size(), 3);
  };
  TabEntry dottedQuarterTriplet = triplet(4, true);
  EXPECT_EQ(gap({triplet(8)}), 2240);
  EXPECT_EQ(gap({triplet(8), triplet(8), triplet(8)}), 0);
  EXPECT_EQ(gap({triplet(8), triplet(8), triplet(8), triplet(8)}), 2240);
  EXPECT_EQ(gap({triplet(8), triplet(16)}), 1680);
  // The 8th and the first quarter complete a group of 3360 ticks. The second quarter then opens a
  // group of three quarters, 6720 ticks, of which 4480 are still missing.
  EXPECT_EQ(gap({triplet(8), triplet(4), triplet(4)}), 4480);
  // Here 1120 + 3360 overshoots the group's 3360 ticks; the group counts as closed and the gap is
  // 0, not negative.
  EXPECT_EQ(gap({triplet(8), dottedQuarterTriplet}), 0);
  EXPECT_EQ(gap({}), 0);
  EXPECT_EQ(gap({triplet(8), hit(8)}), 0);
  // The cursor bounds the walk: only the entries before it count.
  const EntryList list({triplet(8), triplet(8), hit(4)});
  EXPECT_EQ(openTupletGap(list, 1, 3), 2240);
  EXPECT_EQ(openTupletGap(list, 0, 3), 0);
}

}  // namespace
}  // namespace brindlet
