/*
 * Pins the number and text helpers to what ECMAScript gives for numbers, white space and string
 * length. Nearly every case compares one call with a literal; appendInteger is instead held to
 * formatNumber, so its test leans on the number table being right.
 */
#include "json/ecma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brindlet {
namespace {

struct NumberCase {
  double value;
  const char* text;
};

// Expected texts are what Number.prototype.toString gives for each value.
TEST(FormatNumber, MatchesJavaScript) {
  // Plain digits are used from 1e-6 up to just below 1e21 and the exponent form outside that, so
  // both edges have cases on each side. The digits are the fewest that read back as the same
  // double, filled up with zeros: 1152921504606846976 gives 1152921504606847000.
  const NumberCase cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1, "-1"},
      {12, "12"},
      {10, "10"},
      {-400, "-400"},
      {9007199254740991.0, "9007199254740991"},
      {0.5, "0.5"},
      {1e-7, "1e-7"},
      {1e21, "1e+21"},
      {1.5e21, "1.5e+21"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e20, "100000000000000000000"},
      {0.000001, "0.000001"},
      {0.000001234, "0.000001234"},
      {1.5e-7, "1.5e-7"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.1 + 0.7, "0.7999999999999999"},
      {59.99, "59.99"},
      {3599.99, "3599.99"},
      {9007199254740992.0, "9007199254740992"},
      {1152921504606846976.0, "1152921504606847000"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-123.456, "-123.456"},
      {1.0 / 3, "0.3333333333333333"},
      {123e-20, "1.23e-18"},
      {4.35, "4.35"},
      {0.007, "0.007"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
      {std::nan(""), "NaN"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.text;
}

TEST(FormatNumber, AppendIntegerWritesTheSameText) {
  for (const int v :
       {0, 7, -1, 24, 100, -400, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    // The "x" shows that the text is added behind what is already there. The smallest int is
    // listed because its positive counterpart does not fit in an int.
    std::string out = "x";
    appendInteger(out, v);
    EXPECT_EQ(out, "x" + formatNumber(v)) << v;
  }
}

TEST(EcmaText, TrimUsesTheEcmaScriptWhiteSpaceSet) {
  EXPECT_EQ(trimEcma("  a b \t\n"), "a b");
  // U+00A0, U+2003, U+3000 and U+FEFF are white space to trim().
  EXPECT_EQ(trimEcma("\xC2\xA0x\xE2\x80\x83\xE3\x80\x80\xEF\xBB\xBF"), "x");
  // U+200B (zero-width space) is not.
  EXPECT_EQ(trimEcma("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");
  EXPECT_EQ(trimEcma("   "), "");
  EXPECT_EQ(trimEcma(""), "");
}

TEST(EcmaText, SplitIntoWords) {
  // The no-break space parts words as a plain space does, and runs or outer white space give no
  // empty words.
  EXPECT_EQ(splitEcmaWords("  D A\u00a0D\tG  "), (std::vector<std::string>{"D", "A", "D", "G"}));
  EXPECT_TRUE(splitEcmaWords(" \n ").empty());
}

TEST(EcmaText, Utf16Length) {
  EXPECT_EQ(utf16Length(""), 0u);
  EXPECT_EQ(utf16Length("abc"), 3u);
  EXPECT_EQ(utf16Length("é"), 1u);         // two bytes, one unit
  EXPECT_EQ(utf16Length("–"), 1u);         // three bytes, one unit
  EXPECT_EQ(utf16Length("😀"), 2u);         // four bytes, a surrogate pair
  EXPECT_EQ(utf16Length("\xFF\xFE"), 2u);  // malformed bytes count one each
}

}  // namespace
}  // namespace brindlet
