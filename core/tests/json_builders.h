// JSON values and texts for tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/json.h"

namespace brindlet::test {

// The value of a text that must read; a text that does not fails the test
// with the reader's message.
inline Json parsed(std::string_view text) {
  Json out;
  std::string error;
  EXPECT_TRUE(parseJson(text, out, &error)) << text << ": " << error;
  return out;
}

// Texts that JSON.parse refuses, and so both JSON readers must.
inline constexpr const char* kRefusedJsonTexts[] = {
    "",         " ",         "\xEF\xBB\xBF{}",
    "{} x",     "[1,]",      "{\"a\":1,}",
    "// c\n{}", "/* c */{}", "01",
    "1.",       ".5",        "+1",
    "-",        "1e",        "tru",
    "nul",      "'a'",       "\"a",
    "\"\\x\"",  "\"\\u12\"", "\"a\nb\"",
    "{a:1}",    "[1 2]",     "NaN",
    "Infinity", "\"\t\"",    "{\"a\" 1}",
    "\x0b{}",   "[",         "{\"a\":}",
    "[,1]",     "{,}",       "\"\\ud800\\u12\"",
};

}  // namespace brindlet::test
