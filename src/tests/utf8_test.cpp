/*
 * Pins down UTF-8 handling at the byte level, and the file dialog patterns built from extensions.
 * The first table separates valid from invalid sequences; the second gives the exact repaired text
 * for each input, and each result must then pass the validator from the first test.
 */
#include "utf8.h"

#include <gtest/gtest.h>

#include "file_filter.h"

namespace brindlet {
namespace {

TEST(Utf8, StrictValidation) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view bytes;
    bool valid;
  };
  // The valid cases reach U+10FFFF (F4 8F BF BF). The invalid ones are cut-off sequences, overlong
  // forms such as C0 AF for a slash, the surrogate U+D800 (ED A0 80), values past U+10FFFF and
  // stray continuation bytes. The sv suffix keeps the length, so "\0" is one byte and not an empty
  // text.
  const Case cases[] = {
      {""sv, true},
      {"plain"sv, true},
      {"\0"sv, true},
      {"\xC3\xA9"sv, true},
      {"\xE2\x80\x94"sv, true},
      {"\xF0\x9F\x8E\xB8"sv, true},
      {"\xF4\x8F\xBF\xBF"sv, true},
      {"\xC3"sv, false},
      {"\xC0\xAF"sv, false},
      {"\xE0\x80\xAF"sv, false},
      {"\xED\xA0\x80"sv, false},
      {"\xF4\x90\x80\x80"sv, false},
      {"\xF5\x80\x80\x80"sv, false},
      {"\x80"sv, false},
      {"\xE2\x28\xA1"sv, false},
  };
  for (const Case& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(Utf8, TextsAreWrittenWellFormedWithOneReplacementPerLoneSurrogate) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view bytes;
    std::string_view written;
  };
  // E2 80 is a proper start of a sequence, so it gets one replacement together; in F4 90 80 80 the
  // 90 can't follow F4, so all four bytes get their own. The split literals keep the b from being
  // read as part of the hex escape.
  const Case cases[] = {
      {"caf\xC3\xA9 \xF0\x9F\x8E\xB8"sv, "caf\xC3\xA9 \xF0\x9F\x8E\xB8"sv},
      {"\0"sv, "\0"sv},
      // Lone surrogates as the JSON reader keeps them, high and low, at both ends.
      {"\xED\xA0\x80"sv, "\xEF\xBF\xBD"sv},
      {"a\xED\xBF\xBF"
       "b"sv,
       "a\xEF\xBF\xBD"
       "b"sv},
      {"\xED\xA0\x80\xED\xB0\x80"sv, "\xEF\xBF\xBD\xEF\xBF\xBD"sv},
      // Other ill-formed bytes: one replacement per maximal ill-formed part.
      {"\xC3"sv, "\xEF\xBF\xBD"sv},
      {"\xE2\x80x"sv, "\xEF\xBF\xBDx"sv},
      {"\xC0\xAF"sv, "\xEF\xBF\xBD\xEF\xBF\xBD"sv},
      {"\xF4\x90\x80\x80"sv, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"sv},
      {"\xFF\xE2\x82\xAC"sv, "\xEF\xBF\xBD\xE2\x82\xAC"sv},
  };
  for (const Case& c : cases) {
    std::string written = toWellFormedUtf8(c.bytes);
    EXPECT_EQ(written, c.written) << testing::PrintToString(c.bytes);
    EXPECT_TRUE(isValidUtf8(written));
  }
}

TEST(FileFilter, ExtensionsMatchWithoutRegardToCase) {
  EXPECT_EQ(caseInsensitivePattern("mp3"), "*.[mM][pP]3");
  EXPECT_EQ(caseInsensitivePattern("GP"), "*.[gG][pP]");
  // The star is put in brackets so that it stands for itself and not for any text.
  EXPECT_EQ(caseInsensitivePattern("a*"), "*.[aA][*]");
}

}  // namespace
}  // namespace brindlet
