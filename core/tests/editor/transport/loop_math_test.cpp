/*
 * Checks the pure time arithmetic behind song playback: showing a time, limiting it to the song,
 * choosing where play starts and deciding when a loop jumps back. All values are in seconds, and a
 * missing loop end is an empty optional. The tables put most weight on the edges: NaN, infinities,
 * and times at or just beside a boundary.
 */
#include "editor/transport/loop_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace brindlet {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr std::optional<double> none = std::nullopt;

// Tenths are cut off, not rounded, so 59.99 shows 0:59.9 and not 1:00.0. The sum 0.1 + 0.7 lies
// just below 0.8 in binary and must still show 0:00.8. There is no hour field: 3600 gives 60:00.0.
TEST(FormatTime, MinutesSecondsAndTenths) {
  struct Case {
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "0:00.0"},     {65.43, "1:05.4"}, {59.99, "0:59.9"},     {600, "10:00.0"}, {3599.99, "59:59.9"},
      {3600, "60:00.0"}, {-3, "0:00.0"},    {0.1 + 0.7, "0:00.8"}, {9.95, "0:09.9"}, {10, "0:10.0"},
      {nan, "0:00.0"},   {inf, "0:00.0"},   {-inf, "0:00.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatTime(c.seconds), c.text) << c.seconds;
}

// Infinity goes to 0 like NaN and not to the duration, so only finite times are limited from
// above.
TEST(ClampTime, WithinZeroAndTheDuration) {
  struct Case {
    double t;
    double clamped;
  };
  const Case cases[] = {{-1, 0}, {0, 0}, {5, 5}, {100, 100}, {150, 100}, {nan, 0}, {inf, 0}, {-inf, 0}};
  for (const Case& c : cases) EXPECT_EQ(clampTime(c.t, 100), c.clamped) << c.t;
}

TEST(HasLoop, NeedsBothEnds) {
  EXPECT_TRUE(hasLoop(10, 12));
  // A start of 0 is a set start: presence counts, not the value.
  EXPECT_TRUE(hasLoop(0, 12));
  EXPECT_FALSE(hasLoop(10, none));
  EXPECT_FALSE(hasLoop(none, 12));
  EXPECT_FALSE(hasLoop(none, none));
}

// A complete loop decides first: 99.99 with a loop from 10 to 100 starts at 99.99's loop start,
// 10. Without one, a time very near the end starts over at 0, while 99.9 of 100 is still far
// enough away to be kept.
TEST(PlayStart, NeverOutsideALoopAndFromTheTopAtTheEnd) {
  struct Case {
    double t;
    std::optional<double> loopStart;
    std::optional<double> loopEnd;
    double start;
  };
  const Case cases[] = {
      {5, 10, 12, 10},         // before the loop
      {11, 10, 12, 11},        // inside it
      {10, 10, 12, 10},        // at its start
      {12, 10, 12, 10},        // at its end
      {40, 10, 12, 10},        // after it
      {99.99, 10, 100, 10},    // inside a loop that runs to the end, near the end
      {99.99, none, none, 0},  // within the slack of the end
      {100, none, none, 0},   {99.9, none, none, 99.9}, {42, none, none, 42},
      {-2, none, none, 0},    {5, 10, none, 5},  // one end alone is no loop
      {5, none, 12, 5},       {99.99, 10, none, 0},     {nan, none, none, 0},
      {nan, 10, 12, 10},      {inf, none, none, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(playStart(c.t, 100, c.loopStart, c.loopEnd), c.start) << c.t;
}

// A wrap needs the previous time in the loop, start included and end excluded, and the current
// time at or past the end. So 11.5 to 30 wraps to 10, but 12 to 12.01 does not, because 12 is
// already outside.
TEST(LoopWrap, OnlyFromInsideTheLoop) {
  struct Case {
    double previous;
    double current;
    std::optional<double> loopStart;
    std::optional<double> loopEnd;
    std::optional<double> wrap;
  };
  const Case cases[] = {
      {11.99, 12.01, 10, 12, 10},     {10, 12, 10, 12, 10},       {11.5, 30, 10, 12, 10},
      {12.5, 12.51, 10, 12, none},  // after a jump past the end
      {9.99, 12.5, 10, 12, none},   // came from before the loop
      {11, 11.5, 10, 12, none},       {12, 12.01, 10, 12, none},  {11.99, 12.01, 10, none, none},
      {11.99, 12.01, none, 12, none}, {11.99, nan, 10, 12, none}, {nan, 12.01, 10, 12, none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(loopWrap(c.previous, c.current, c.loopStart, c.loopEnd), c.wrap)
        << c.previous << " to " << c.current;
  }
}

}  // namespace
}  // namespace brindlet
