/*
 * Checks parseJson, writeJson and JsonWriter, mostly against what JSON.parse and JSON.stringify
 * give in JavaScript. The reading tests cover refusals with their messages, values, repeated keys
 * and nesting; the writing tests cover layout, numbers and unusual text. For repeated keys one
 * member list goes two ways, through objectText and the parser and through objectBySet, and both
 * must give the same object. Other tests send a text through the parser and back out of the
 * writer.
 */
#include "json/json.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/json_builders.h"

namespace brindlet {
namespace {

using test::parsed;

TEST(JsonRead, RefusesWhatJsonParseRefuses) {
  for (const char* text : test::kRefusedJsonTexts) {
    // out starts with a known value, so that a refused text which wrote to it would be noticed.
    Json out = Json("untouched");
    EXPECT_FALSE(parseJson(text, out)) << text;
    EXPECT_EQ(out, Json("untouched"));
  }
}

// The fault and its offset, as the core's callers receive them.
TEST(JsonRead, EscapeAndNumberFaultsAreNamedWhereTheyAreSeen) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"("\x")", "bad escape at offset 3"},
      {R"(["a","\q"])", "bad escape at offset 8"},
      {"\"\\", "unterminated string at offset 2"},
      {R"("\u12")", "bad unicode escape at offset 3"},
      {R"("\u12G4")", "bad unicode escape at offset 6"},
      // A high surrogate before a broken escape: the broken one is the fault.
      {R"("\ud800\u12")", "bad unicode escape at offset 9"},
      {R"("\ud800\u12G4")", "bad unicode escape at offset 12"},
      {R"({"\uD83D\uDE00":1,"b\u00":2})", "bad unicode escape at offset 25"},
      {"1.", "bad number at offset 2"},
      {"[0.]", "bad number at offset 3"},
      {"1e+", "bad number at offset 3"},
      {"2.5E", "bad number at offset 4"},
      {"-", "unexpected token at offset 1"},
      {"[1,-x]", "unexpected token at offset 4"},
  };
  for (const auto& c : cases) {
    Json out;
    std::string error;
    EXPECT_FALSE(parseJson(c.text, out, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(JsonRead, ReadsValues) {
  EXPECT_EQ(parsed(" null "), Json(nullptr));
  EXPECT_EQ(parsed("true"), Json(true));
  EXPECT_EQ(parsed("-0.5e1"), Json(-5.0));
  // A number too large for a double is no fault; it reads as infinity.
  EXPECT_EQ(parsed("1e400").asNumber(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(parsed("\"a\\u00e9\\ud83d\\ude00\\/\"").asString(), "aé😀/");
  const Json o = parsed("{\"a\": [1, {\"b\": []}], \"c\": {}}");
  ASSERT_TRUE(o.isObject());
  EXPECT_EQ(o.find("a")->size(), 2u);
  EXPECT_TRUE(o.find("c")->isObject());
  EXPECT_EQ(o.find("missing"), nullptr);
}

TEST(JsonRead, DuplicateKeyKeepsLastValueAtFirstPlace) {
  const Json o = parsed("{\"a\": 1, \"b\": 2, \"a\": 3}");
  ASSERT_EQ(o.asObject().size(), 2u);
  EXPECT_EQ(o.asObject()[0].first, "a");
  EXPECT_EQ(o.asObject()[0].second, Json(3));
  EXPECT_EQ(writeJson(o, 0), "{\"a\":3,\"b\":2}");
}

// The object JSON.parse gives for these members in this order, built one
// member at a time by the linear `set`.
Json objectBySet(const std::vector<std::pair<std::string, int>>& members) {
  Json out = Json::object();
  for (const auto& [key, value] : members) out.set(key, value);
  return out;
}

// Writes the members as they are listed, repeats included, which a Json object could not hold.
std::string objectText(const std::vector<std::pair<std::string, int>>& members) {
  std::string text = "{";
  for (const auto& [key, value] : members) {
    // More than the opening brace means a member is already there, so a comma is due.
    if (text.size() > 1) text += ",";
    appendJsonString(text, key);
    text += ":" + std::to_string(value);
  }
  return text + "}";
}

TEST(JsonRead, ALargeObjectKeepsTheDuplicateRuleAtBothEnds) {
  std::vector<std::pair<std::string, int>> members;
  for (int i = 0; i < 5000; ++i) members.emplace_back("m" + std::to_string(i), i);
  // The first key again at the start, in the middle and at the end; the last
  // and a middle key again at the end.
  members.insert(members.begin() + 1, {"m0", -1});
  // The first key now stands at places 0, 1 and 2500 of the list, and once more near the end after
  // the lines below.
  members.insert(members.begin() + 2500, {"m0", -2});
  members.emplace_back("m4999", -4);
  members.emplace_back("m2500", -5);
  members.emplace_back("m0", -3);
  members.emplace_back("new", -6);

  const Json o = parsed(objectText(members));
  // Six members were added to the 5000, but five repeat a key, so only "new" makes the object
  // longer. Repeats take no place of their own, which leaves m2500 at 2500 and m4999 at 4999, and
  // m0 ends with its last value, -3, at the front.
  ASSERT_EQ(o.asObject().size(), 5001u);
  EXPECT_EQ(o.asObject().front(), Json::Member("m0", -3));
  EXPECT_EQ(o.asObject()[2500], Json::Member("m2500", -5));
  EXPECT_EQ(o.asObject()[4999], Json::Member("m4999", -4));
  EXPECT_EQ(o.asObject().back(), Json::Member("new", -6));
  EXPECT_EQ(o, objectBySet(members));
}

TEST(JsonRead, ObjectsOfEverySizeFollowTheDuplicateRule) {
  std::mt19937 random(12);
  for (int round = 0; round < 300; ++round) {
    // Sizes 0 to 59 come up five times each. With 1 to 40 possible keys, some objects are nearly
    // all repeats and others have few.
    const int size = round % 60;
    const int keys = 1 + static_cast<int>(random() % 40);
    std::vector<std::pair<std::string, int>> members;
    for (int i = 0; i < size; ++i) members.emplace_back("k" + std::to_string(random() % keys), i);
    EXPECT_EQ(parsed(objectText(members)), objectBySet(members)) << objectText(members);
  }
}

TEST(JsonRead, RefusesNestingPastTheLimit) {
  // The default limit has to stop this one; a parser that calls itself for each level could
  // otherwise run out of stack.
  const std::string deep = std::string(10000, '[') + std::string(10000, ']');
  Json out;
  EXPECT_FALSE(parseJson(deep, out));
  // With a limit of 3, three levels are still allowed and the fourth is refused.
  EXPECT_TRUE(parseJson("[[[]]]", out, nullptr, 3));
  EXPECT_FALSE(parseJson("[[[[]]]]", out, nullptr, 3));
}

TEST(JsonWrite, MatchesJsonStringifyWithTwoSpaces) {
  static const char raw[] = "\x00\x1f\b\f\n\r\t\"\\/\u2028é😀";
  Json doc = Json::object();
  // The text begins with a zero byte, so its length must come from the array; read as a C string
  // it would be empty. The 1 taken off is the closing zero.
  doc.set("a", std::string(raw, sizeof raw - 1));
  doc.set("b", Json::array());
  doc.set("c", Json::object());
  Json d = Json::array();
  d.push(1);
  Json e = Json::object();
  e.set("e", nullptr);
  d.push(e);
  doc.set("d", d);
  // What JSON.stringify(value, null, 2) gives for the same value.
  EXPECT_EQ(writeJson(doc),
            "{\n  \"a\": \"\\u0000\\u001f\\b\\f\\n\\r\\t\\\"\\\\/\u2028é😀\",\n  \"b\": [],\n"
            "  \"c\": {},\n  \"d\": [\n    1,\n    {\n      \"e\": null\n    }\n  ]\n}");
  EXPECT_EQ(writeJson(doc, 0),
            "{\"a\":\"\\u0000\\u001f\\b\\f\\n\\r\\t\\\"\\\\/\u2028é😀\",\"b\":[],\"c\":{},"
            "\"d\":[1,{\"e\":null}]}");
}

TEST(JsonWrite, NonFiniteNumbersAndLoneSurrogates) {
  Json a = Json::array();
  a.push(std::numeric_limits<double>::infinity());
  a.push(-0.0);
  a.push(parsed("\"\\ud800x\""));
  // JSON has no infinity, so null stands for it, and -0 loses its sign. The lone surrogate goes
  // out as an escape, because it has no valid UTF-8 form.
  EXPECT_EQ(writeJson(a, 0), "[null,0,\"\\ud800x\"]");
}

// Whole numbers take a shorter path than other doubles; both must give the
// text JSON.stringify gives, and an integer the text of the double it becomes.
TEST(JsonWrite, NumbersAsJsonStringifyWritesThem) {
  // The cases stand close around 2^53, past which a double can't hold every whole number, and
  // around 1e21, where the exponent form begins.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1, "-1"},
      {127, "127"},
      {-2147483648.0, "-2147483648"},
      {4294967296.0, "4294967296"},
      {1e15, "1000000000000000"},
      {9007199254740991.0, "9007199254740991"},
      {-9007199254740991.0, "-9007199254740991"},
      {9007199254740992.0, "9007199254740992"},
      {-9007199254740994.0, "-9007199254740994"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {-1e21, "-1e+21"},
      {18446744073709551616.0, "18446744073709552000"},
      {0.5, "0.5"},
      {-0.5, "-0.5"},
      {1.0 / 3, "0.3333333333333333"},
      {1e-7, "1e-7"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    std::string out;
    JsonWriter(out, 0).value(c.value);
    EXPECT_EQ(out, c.text) << c.value;
  }
  // n keeps its own type up to the call, so each integer type below is given to value without a
  // conversion here.
  const auto written = [](auto n) {
    std::string out;
    JsonWriter w(out, 0);
    w.value(n);
    return out;
  };
  EXPECT_EQ(written(static_cast<short>(-32768)), "-32768");
  EXPECT_EQ(written(4294967295U), "4294967295");
  // Written as a difference because 2147483648 does not fit in an int, so its negative would have
  // a wider type.
  EXPECT_EQ(written(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(written(9007199254740991LL), "9007199254740991");
  EXPECT_EQ(written(-9007199254740991LL), "-9007199254740991");
  // 2^53 + 1 lies halfway between two doubles and is rounded to the even one, 2^53, so the text
  // ends in 992.
  EXPECT_EQ(written(9007199254740993LL), "9007199254740992");
  EXPECT_EQ(written(-9007199254740993LL), "-9007199254740992");
  EXPECT_EQ(written(std::numeric_limits<long long>::min()), "-9223372036854776000");
  EXPECT_EQ(written(std::numeric_limits<long long>::max()), "9223372036854776000");
  EXPECT_EQ(written(std::numeric_limits<unsigned long long>::max()), "18446744073709552000");
}

// Indentation past any prepared run of spaces is still the full width.
TEST(JsonWrite, DeepNestingIsIndentedInFull) {
  constexpr int depth = 300;
  Json value = Json::array();
  // Each round wraps the value so far and puts its number behind it, so the innermost pair holds 0
  // and the outermost 299.
  for (int i = 0; i < depth; ++i) {
    Json outer = Json::array();
    outer.push(std::move(value));
    outer.push(i);
    value = std::move(outer);
  }
  std::string expected;
  std::string compact;
  for (int i = 0; i < depth; ++i) {
    expected += "[\n" + std::string(2 * (i + 1), ' ');
    compact += '[';
  }
  expected += "[]";
  compact += "[]";
  // Goes from the inside out: level i was made in round depth - 1 - i, so level 299 shows 0 and
  // level 0 shows 299. The number is indented by 2 * (i + 1) spaces and the closing bracket by 2 *
  // i.
  for (int i = depth - 1; i >= 0; --i) {
    expected += ",\n" + std::string(2 * (i + 1), ' ') + std::to_string(depth - 1 - i) + "\n" +
                std::string(2 * i, ' ') + "]";
    compact += "," + std::to_string(depth - 1 - i) + "]";
  }
  EXPECT_EQ(writeJson(value), expected);
  EXPECT_EQ(writeJson(value, 0), compact);

  Json object = Json::object();
  std::string opened;
  std::string closed;
  for (int i = 0; i < depth; ++i) {
    Json outer = Json::object();
    outer.set("n", i);
    outer.set("k", std::move(object));
    object = std::move(outer);
    // Round i ends up depth - i levels deep once the later rounds have wrapped it: the members of
    // round 0 get 600 spaces, those of round 299 get 2. The opening part grows at the front, the
    // closing part at the back.
    opened = "{\n" + std::string(2 * (depth - i), ' ') + "\"n\": " + std::to_string(i) + ",\n" +
             std::string(2 * (depth - i), ' ') + "\"k\": " + opened;
    closed += "\n" + std::string(2 * (depth - 1 - i), ' ') + "}";
  }
  EXPECT_EQ(writeJson(object), opened + "{}" + closed);
}

TEST(JsonWrite, MalformedUtf8ReadsBackTheSame) {
  // A lead byte of a surrogate's form without its last byte is no surrogate.
  for (const char* text : {"\"\xED\xA0\"", "\"\xED\xA0x\"", "\"\xFF\xED\xA0\x41\""}) {
    EXPECT_EQ(writeJson(parsed(text), 0), text);
  }
}

TEST(JsonWrite, RoundTripsThroughTheReader) {
  const char* text =
      "{\n  \"x\": [\n    0.1,\n    -2,\n    1e-7,\n    \"é\"\n  ],\n  \"y\": {\n    \"z\": false\n  }\n}";
  // The text already has the writer's own layout and shortest numbers, so it must come back byte
  // for byte.
  EXPECT_EQ(writeJson(parsed(text)), text);
}

}  // namespace
}  // namespace brindlet
