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

TEST(FileFilter, ExtensionsMatchWithoutRegardToCase) {
  EXPECT_EQ(caseInsensitivePattern("mp3"), "*.[mM][pP]3");
  EXPECT_EQ(caseInsensitivePattern("GP"), "*.[gG][pP]");
  EXPECT_EQ(caseInsensitivePattern("a*"), "*.[aA][*]");
}

}  // namespace
}  // namespace brindlet
