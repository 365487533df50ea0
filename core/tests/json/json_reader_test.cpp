/*
 * Holds JsonReader, which hands out a text value by value, to the answers of parseJson: the same
 * texts accepted and the same trees read. readTree rebuilds a Json from the reader's calls,
 * readWhole and skipsWhole carry a text through to finish, and sameTree compares the outcome
 * strictly. Fixed texts, nesting limits and reads of the wrong kind come first. TextMaker then
 * supplies random texts for which no expected result is written down, so parseJson decides.
 */
#include "json/json_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include "json/json.h"
#include "tests/json_builders.h"

namespace brindlet {
namespace {

using Kind = JsonReader::Kind;

// The tree that a JsonReader reads, built with Json's own member rules.
bool readTree(JsonReader& r, Json& out) {
  // peek only tells the kind; the read in the chosen case is what takes the value.
  switch (r.peek()) {
    case Kind::bad:
      return false;
    case Kind::null:
      out = Json(nullptr);
      return r.readNull();
    case Kind::boolean: {
      bool b = false;
      if (!r.readBool(b)) return false;
      out = Json(b);
      return true;
    }
    case Kind::number: {
      double d = 0;
      if (!r.readNumber(d)) return false;
      out = Json(d);
      return true;
    }
    case Kind::string: {
      std::string_view s;
      if (!r.readString(s)) return false;
      out = Json(s);
      return true;
    }
    case Kind::array: {
      if (!r.beginArray()) return false;
      Json a = Json::array();
      while (r.nextElement()) {
        Json v;
        if (!readTree(r, v)) return false;
        a.push(std::move(v));
      }
      out = std::move(a);
      // nextElement answers false at the closing bracket and also after a fault, so failed() has
      // to tell the two apart.
      return !r.failed();
    }
    case Kind::object: {
      if (!r.beginObject()) return false;
      Json o = Json::object();
      std::string_view name;
      while (r.nextMember(name)) {
        // The name is only a view, and reading the value moves the reader on, so the key is copied
        // first.
        const std::string key(name);
        Json v;
        if (!readTree(r, v)) return false;
        // set gives a repeated key its new value at its first place, so {"a": 1, "b": 2, "a": 3}
        // becomes a 3, b 2, as parseJson has it.
        o.set(key, std::move(v));
      }
      out = std::move(o);
      return !r.failed();
    }
  }
  return false;
}

// A text counts as read only when finish agrees after the tree is built. out is assigned last, so
// a refused text leaves it as it was.
bool readWhole(std::string_view text, Json& out, int maxDepth = 512) {
  JsonReader r(text, maxDepth);
  Json v;
  if (!readTree(r, v) || !r.finish()) return false;
  out = std::move(v);
  return true;
}

// The outcome of skipValue is not looked at here: a fault in the skipped value stays with the
// reader, and finish reports it.
bool skipsWhole(std::string_view text, int maxDepth = 512) {
  JsonReader r(text, maxDepth);
  r.skipValue();
  return r.finish();
}

// Equal trees down to the bits of each number (so -0 differs from 0) and the
// bytes of each text.
bool sameTree(const Json& a, const Json& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Json::Kind::number:
      return std::bit_cast<std::uint64_t>(a.asNumber()) == std::bit_cast<std::uint64_t>(b.asNumber());
    case Json::Kind::array:
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameTree(a[i], b[i])) return false;
      }
      return true;
    case Json::Kind::object:
      if (a.size() != b.size()) return false;
      // Members are compared place by place, so the same members in another order differ. This
      // also checks where a repeated key ends up.
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (a.asObject()[i].first != b.asObject()[i].first ||
            !sameTree(a.asObject()[i].second, b.asObject()[i].second)) {
          return false;
        }
      }
      return true;
    default:
      return a == b;
  }
}

TEST(JsonReader, RefusesWhatParseJsonRefuses) {
  for (const char* text : test::kRefusedJsonTexts) {
    Json out;
    EXPECT_FALSE(readWhole(text, out)) << text;
    EXPECT_FALSE(skipsWhole(text)) << text;
  }
}

TEST(JsonReader, DecodesTextsAndNumbersAsParseJson) {
  // All of these are accepted though they are odd: lone and swapped surrogates, bytes that are not
  // UTF-8, numbers too large or too small for a double, whole numbers past 2^53 and a repeated
  // key.
  const char* texts[] = {
      R"("\ud83c\udfb8 and \u00e9\u0000")",
      R"("\ud800")",
      R"("\udc00\ud800x")",
      R"("\ud800\u0041")",
      "\"raw \xff\xfe bytes\"",
      R"([-0, 0, 1e400, -1e400, 1e-400, 9007199254740993, 12345678901234567890, 1.5E+3, 0.1])",
      R"({"a": 1, "b": 2, "a": 3})",
  };
  for (const char* text : texts) {
    Json tree, read;
    ASSERT_TRUE(parseJson(text, tree)) << text;
    ASSERT_TRUE(readWhole(text, read)) << text;
    EXPECT_TRUE(sameTree(tree, read)) << text << " gives " << writeJson(read, 0);
  }
  Json lone;
  ASSERT_TRUE(readWhole(R"("\ud800")", lone));
  // Agreement alone would not show which bytes are right, so one result is spelled out: U+D800 in
  // the three-byte form, 0xED, then 0x80 + 0x20, then 0x80.
  EXPECT_EQ(lone.asString(), "\xED\xA0\x80");
}

TEST(JsonReader, RefusesNestingPastTheLimit) {
  // Arrays and objects both count as one level per opening, and the 0 inside adds none, so 512
  // openings pass and 513 fail with the default limit.
  for (const char* open : {"[", "{\"a\":"}) {
    const char* close = open[0] == '[' ? "]" : "}";
    for (const int depth : {511, 512, 513}) {
      std::string text;
      for (int i = 0; i < depth; ++i) text += open;
      text += "0";
      for (int i = 0; i < depth; ++i) text += close;
      Json out;
      EXPECT_EQ(readWhole(text, out), depth <= 512) << open << depth;
      EXPECT_EQ(skipsWhole(text), depth <= 512) << open << depth;
      EXPECT_EQ(parseJson(text, out), depth <= 512) << open << depth;
    }
  }
}

TEST(JsonReader, AReadOfAnotherKindReadsOverTheValue) {
  JsonReader r(R"([{"a": [1, "x", {"b": null}]}, 3, "t", [true]])");
  ASSERT_TRUE(r.beginArray());
  double d = 0;
  std::string_view s;
  bool b = false;
  ASSERT_TRUE(r.nextElement());
  // The object is asked for as a number, then 3 as a text, "t" as an object and the array as a
  // boolean. Each read answers false but passes the whole value, so the next nextElement finds the
  // following one and finish still succeeds.
  EXPECT_FALSE(r.readNumber(d));
  ASSERT_TRUE(r.nextElement());
  EXPECT_FALSE(r.readString(s));
  ASSERT_TRUE(r.nextElement());
  EXPECT_FALSE(r.beginObject());
  ASSERT_TRUE(r.nextElement());
  EXPECT_FALSE(r.readBool(b));
  EXPECT_FALSE(r.nextElement());
  EXPECT_TRUE(r.finish());

  // A fault inside a value read over still fails the reader.
  JsonReader broken(R"([{"a": [1, tru]}, 3])");
  ASSERT_TRUE(broken.beginArray());
  ASSERT_TRUE(broken.nextElement());
  EXPECT_FALSE(broken.readNumber(d));
  // The 3 is not reached: once the reader has failed, it gives no further element.
  EXPECT_FALSE(broken.nextElement());
  EXPECT_FALSE(broken.finish());
}

// Random JSON-like texts: mostly valid, with the faults parseJson refuses
// mixed in at every level.
class TextMaker {
 public:
  explicit TextMaker(std::uint32_t seed) : rng_(seed) {}

  // Damage comes last and may still leave a valid text, so a caller can't take a text from here as
  // valid or broken without asking a parser.
  std::string text() {
    std::string out;
    value(out, 0);
    if (chance(0.1)) out = " \n" + out + "\t\r ";
    if (chance(0.15)) mutate(out);
    return out;
  }

  // value opens containers at depths 0 to 6, so up to seven can nest: limits 3 and 5 are passed by
  // some texts, while 512 stays out of reach.
  int depthLimit() { return pick({3, 5, 512}); }

 private:
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  // n must be at least 1, or the range 0 to n - 1 is empty; pick therefore needs a list with
  // something in it.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  template <class T>
  T pick(std::initializer_list<T> items) {
    return items.begin()[below(static_cast<int>(items.size()))];
  }

  void space(std::string& out) {
    if (chance(0.7)) return;
    // A vertical tab is no white space in JSON, so it makes the text one to refuse. It comes up in
    // one of 120 draws here: one in six, times one in twenty.
    out += pick<const char*>({" ", "\n  ", "\t", "\r\n", " ", chance(0.05) ? "\v" : " "});
  }

  void number(std::string& out) {
    if (chance(0.2)) {
      out += pick<const char*>({"-0", "0", "1e400", "-1e400", "1e-400", "9007199254740993",
                                "12345678901234567", "1234567890123456", "0.1", "2.5", "1E+2", "5e-1",
                                "-12.75e3", "1e21", "123456789012345678901234567890"});
      return;
    }
    if (chance(0.03)) {
      out += pick<const char*>({"01", "1.", ".5", "+1", "-", "1e", "1e+", "0x1", "--1", "1.e3"});
      return;
    }
    if (chance(0.3)) out += '-';
    const int digits = 1 + below(chance(0.1) ? 20 : 4);
    // JSON allows no leading zero, so the first digit is 1 to 9; 0 and 0.1 come from the fixed
    // list above.
    out += static_cast<char>('1' + below(9));
    for (int i = 1; i < digits; ++i) out += static_cast<char>('0' + below(10));
    if (chance(0.2)) {
      out += '.';
      // i starts at 0 to 3 and the loop includes 0, so one to four digits follow the point, never
      // none.
      for (int i = below(4); i >= 0; --i) out += static_cast<char>('0' + below(10));
    }
    if (chance(0.1)) {
      out += pick<const char*>({"e", "E", "e+", "e-", "E-"});
      // Exponents reach 399, past the range of a double, so infinity and zero come up as results
      // too.
      out += std::to_string(below(400));
    }
  }

  void hex(std::string& out, unsigned unit) {
    static const char* const digits = "0123456789abcdefABCDEF";
    out += "\\u";
    // Takes the unit four bits at a time from the top. Capitals sit six places after their small
    // letters in digits: 0xE is 14, 'e', and 20 is 'E'.
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned d = (unit >> shift) & 0xF;
      out += d >= 10 && chance(0.5) ? digits[d + 6] : digits[d];
    }
  }

  void string(std::string& out) {
    out += '"';
    for (int i = below(6); i > 0; --i) {
      // Half of the draws, 6 to 11, give a plain letter. A high surrogate left alone by case 2 may
      // still be paired by a low one from the next turn.
      switch (below(12)) {
        case 0:
          out += pick<const char*>({"\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t"});
          break;
        case 1:
          hex(out, static_cast<unsigned>(below(0x10000)));
          break;
        case 2:
          hex(out, 0xD800 + static_cast<unsigned>(below(0x400)));
          if (chance(0.6)) hex(out, 0xDC00 + static_cast<unsigned>(below(0x400)));
          break;
        case 3:
          hex(out, 0xDC00 + static_cast<unsigned>(below(0x400)));
          break;
        case 4:
          out += pick<const char*>({"é", "♪", "\xF0\x9F\x8E\xB8", "\xff", "\xED\xA0\x80"});
          break;
        case 5:
          if (chance(0.1)) out += pick<const char*>({"\\x", "\\u12", "\n", "\t", "\\ud800\\u12"});
          break;
        default:
          out += static_cast<char>('a' + below(3));
      }
    }
    out += '"';
  }

  void value(std::string& out, int depth) {
    space(out);
    // Past depth 6 only the kinds 0 to 3 are drawn, which hold no further values, so the recursion
    // ends.
    const int kind = depth > 6 ? below(4) : below(7);
    switch (kind) {
      case 0:
        out += chance(0.03) ? pick<const char*>({"tru", "nul", "fals", "True"})
                            : pick<const char*>({"null", "true", "false"});
        break;
      case 1:
        number(out);
        break;
      case 2:
      case 3:
        string(out);
        break;
      case 4:
      case 5: {
        out += '{';
        // first is 1 only in the first turn, so a comma stands before each later member and,
        // rarely, wrongly before the first.
        for (int i = below(5), first = 1; i > 0; --i, first = 0) {
          if (!first || chance(0.02)) out += ',';
          space(out);
          if (chance(0.02)) {
            out += "a";
          } else if (chance(0.5)) {
            out += pick<const char*>({"\"a\"", "\"b\"", "\"\\u0061\""});
          } else {
            string(out);
          }
          space(out);
          if (!chance(0.02)) out += ':';
          value(out, depth + 1);
        }
        if (chance(0.02)) out += ',';
        space(out);
        out += '}';
        break;
      }
      default:
        out += '[';
        for (int i = below(5), first = 1; i > 0; --i, first = 0) {
          if (!first || chance(0.02)) out += ',';
          value(out, depth + 1);
        }
        if (chance(0.02)) out += ',';
        space(out);
        out += ']';
    }
    space(out);
  }

  void mutate(std::string& out) {
    // An empty text has no place to damage, and below(0) would ask for an impossible range.
    if (out.empty()) return;
    const std::size_t at = static_cast<std::size_t>(below(static_cast<int>(out.size())));
    switch (below(4)) {
      case 0:
        out.resize(at);
        break;
      case 1:
        out.erase(at, 1);
        break;
      case 2:
        out.insert(at, 1, pick<char>({'{', '}', '[', ']', ',', ':', '"', '\\', ' ', '0', 'e', '.', '-'}));
        break;
      default:
        // substr makes a copy and stops at the end of the text, so up to seven bytes are doubled
        // in place.
        out.insert(at, out.substr(at, static_cast<std::size_t>(below(8))));
    }
  }

  // Every random choice draws from this one generator, so adding or moving a draw changes all
  // later texts of the same seed.
  std::mt19937 rng_;
};

TEST(JsonReader, ReadsAndRefusesAsParseJsonOnRandomTexts) {
  TextMaker maker(20240611);
  int accepted = 0, refused = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string text = maker.text();
    // All three readings get the same limit, so they must also agree on texts refused for depth
    // alone.
    const int maxDepth = maker.depthLimit();
    Json tree, read;
    const bool parsed = parseJson(text, tree, nullptr, maxDepth);
    ASSERT_EQ(readWhole(text, read, maxDepth), parsed) << text;
    ASSERT_EQ(skipsWhole(text, maxDepth), parsed) << text;
    if (parsed) {
      ASSERT_TRUE(sameTree(tree, read)) << text << " gives " << writeJson(read, 0);
      ++accepted;
    } else {
      ++refused;
    }
  }
  // The texts reach both answers often enough to mean something.
  EXPECT_GT(accepted, 5000);
  EXPECT_GT(refused, 2000);
}

}  // namespace
}  // namespace brindlet
