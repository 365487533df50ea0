#include "document/doc_json_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "document/doc_json.h"
#include "document/file_format.h"
#include "document/rhythm.h"
#include "json/ecma.h"
#include "json/json.h"
#include "tests/builders.h"
#include "tests/document/tree_file_reader.h"

namespace brindlet {
namespace {

using Rng = std::mt19937;

int below(Rng& rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
bool chance(Rng& rng, double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
template <class T>
T pick(Rng& rng, std::initializer_list<T> items) {
  return items.begin()[below(rng, static_cast<int>(items.size()))];
}

std::optional<TimeSignature> maybeTimeSignature(Rng& rng) {
  if (!chance(rng, 0.3)) return std::nullopt;
  return TimeSignature{1 + below(rng, 32), pick(rng, {1, 2, 4, 8, 16, 32})};
}
std::optional<int> maybeInt(Rng& rng, int lo, int hi) {
  if (!chance(rng, 0.3)) return std::nullopt;
  return lo + below(rng, hi - lo + 1);
}

BarMarks randomMarks(Rng& rng) {
  BarMarks m;
  if (chance(rng, 0.4)) {
    SectionMark s =
        test::section(pick<std::string>(rng, {"Intro", "Verse \\ 1 ✓", "Chorus \"B\"", "Coda\tend", "x"}),
                      chance(rng, 0.5));
    s.timeSignature = maybeTimeSignature(rng);
    s.keySignature = maybeInt(rng, -7, 7);
    s.tempo = maybeInt(rng, 20, 400);
    m.section = s;
  }
  if (chance(rng, 0.3)) {
    BarChange c{maybeTimeSignature(rng), maybeInt(rng, -7, 7), maybeInt(rng, 20, 400)};
    if (c.empty()) c.tempo = 100;
    m.change = c;
  }
  m.repeatStart = chance(rng, 0.3);
  m.repeatEnd = maybeInt(rng, 2, 99);
  if (chance(rng, 0.2)) m.ending = chance(rng, 0.5) ? Ending::first : Ending::last;
  if (m.empty()) m.repeatStart = true;
  return m;
}

TabEntry randomEntry(Rng& rng, int strings) {
  if (chance(rng, 0.1)) return test::barRepeat(1 + below(rng, 2));
  TabEntry e = test::entry(noteValues[static_cast<std::size_t>(below(rng, 6))], {}, chance(rng, 0.15));
  const int group = below(rng, 10);
  if (group == 0) e.triplet = true;
  if (group == 1) e.tuplet = 5 + below(rng, 3);
  for (int s = 0; s < strings; ++s) {
    if (!chance(rng, s == 0 ? 0.6 : 0.25)) continue;
    std::vector<std::string> tech;
    for (const std::string& t : techniqueNames) {
      if (chance(rng, 0.08)) tech.push_back(t);
    }
    TabNote n = test::note(s, below(rng, 25), tech);
    n.tied = chance(rng, 0.1);
    n.respell = chance(rng, 0.1);
    if (chance(rng, 0.1)) n.bend = pick(rng, {1, 2, 6, 8});
    if (chance(rng, 0.1)) n.lf = 1 + below(rng, 4);
    if (chance(rng, 0.1)) n.rf = pick<std::string>(rng, {"p", "i", "m", "a", "c"});
    e.notes.push_back(std::move(n));
  }
  if (chance(rng, 0.1)) e.marks = randomMarks(rng);
  return e;
}

// A valid document: any preset, the first bar's values anywhere in their
// ranges, sometimes a second track, entries with every optional member.
TabDocument randomDocument(Rng& rng) {
  const std::vector<TuningRecord>& presets = tuningPresets();
  TabDocument doc =
      newDocument(presets[static_cast<std::size_t>(below(rng, static_cast<int>(presets.size())))]);
  doc.timeSignature = TimeSignature{1 + below(rng, 32), pick(rng, {1, 2, 4, 8, 16, 32})};
  doc.keySignature = below(rng, 15) - 7;
  doc.tempo = 20 + below(rng, 381);
  doc.pickupTicks = pick<std::optional<Ticks>>(rng, {0, 0, 3360, 630, std::nullopt});
  if (chance(rng, 0.2)) {
    doc.tracks.push_back(doc.tracks[0]);
    doc.tracks[1].tuning = presets[static_cast<std::size_t>(below(rng, static_cast<int>(presets.size())))];
  }
  for (TabTrack& track : doc.tracks) {
    track.capo = below(rng, 24);
    std::vector<TabEntry> entries;
    const int strings = static_cast<int>(track.tuning.strings.size());
    for (int i = below(rng, 12); i > 0; --i) entries.push_back(randomEntry(rng, strings));
    track.entries.assign(std::move(entries));
  }
  return doc;
}

std::optional<SavedAudio> randomAudio(Rng& rng) {
  if (chance(rng, 0.5)) return std::nullopt;
  return SavedAudio{pick<std::string>(rng, {"/songs/take.mp3", "C:\\Songs\\Take 1.mp3", "♪.flac"}),
                    pick<std::optional<double>>(rng, {std::nullopt, 0.0, 1.25}),
                    pick<std::optional<double>>(rng, {std::nullopt, 12.5, 3.0}),
                    pick(rng, {50.0, 87.5, 100.0})};
}

// Writes a file's Json tree back as text with faults mixed in at every
// level: members dropped, given twice (with the same, a changed or a wrong
// value, before or after the first), unknown members, names written with
// escapes, values of the wrong kind, values borrowed from another record
// (a note value on a bar-repeat sign, the entries of a track with more
// strings), numbers at and past the edges of their ranges, texts with
// escapes and lone surrogates, and white space anywhere.
class FileMutator {
 public:
  FileMutator(Rng& rng, const Json& file) : rng_(rng) { collect(file, ""); }

  // Every value and container meets a fault with the given chance.
  std::string text(const Json& file, double rate) {
    rate_ = rate;
    target_ = nullptr;
    std::string out;
    value(out, file, "");
    return out;
  }

  // Exactly one fault, at a value of a member name drawn first, so that
  // the rare members meet faults as often as the common ones.
  std::string textWithOneFault(const Json& file) {
    auto it = values_.begin();
    std::advance(it, below(rng_, static_cast<int>(values_.size())));
    const std::vector<const Json*>& at = it->second;
    rate_ = 0;
    target_ = at[static_cast<std::size_t>(below(rng_, static_cast<int>(at.size())))];
    std::string out;
    value(out, file, "");
    return out;
  }

 private:
  bool fault() { return chance(rng_, rate_); }
  template <class T>
  const T& any(const std::vector<T>& from) {
    return from[static_cast<std::size_t>(below(rng_, static_cast<int>(from.size())))];
  }

  // Every value of the file by its member name (an element by its list's
  // name and "[]"), and every number.
  void collect(const Json& v, const std::string& key) {
    if (v.isNumber()) numbers_.push_back(v.asNumber());
    for (const Json::Member& m : v.asObject()) {
      values_[m.first].push_back(&m.second);
      collect(m.second, m.first);
    }
    for (const Json& e : v.asArray()) {
      values_[key + "[]"].push_back(&e);
      collect(e, key + "[]");
    }
  }

  void space(std::string& out) {
    if (chance(rng_, 0.05)) out += pick<const char*>(rng_, {" ", "\n    ", "\t", "\r\n"});
  }

  // The name, sometimes with its first letter escaped.
  void name(std::string& out, const std::string& key, bool escape) {
    if (key.empty() || !(escape || chance(rng_, rate_ / 2))) return appendJsonString(out, key);
    static const char* const hex = "0123456789abcdef";
    const unsigned char c = static_cast<unsigned char>(key[0]);
    out += "\"\\u00";
    out += hex[c >> 4];
    out += hex[c & 0xF];
    std::string rest;
    appendJsonString(rest, key.substr(1));
    out += rest.substr(1);
  }

  // A number near the value: the edges of the model's ranges close to it,
  // a step away, another number of the file, or far off.
  void number(std::string& out, double n) {
    static const double edges[] = {-1001,
                                   -1000,
                                   -8,
                                   -7,
                                   -1,
                                   -0.0,
                                   0,
                                   1,
                                   2,
                                   3,
                                   4,
                                   5,
                                   6,
                                   7,
                                   8,
                                   9,
                                   16,
                                   19,
                                   20,
                                   23,
                                   24,
                                   25,
                                   31,
                                   32,
                                   33,
                                   98,
                                   99,
                                   100,
                                   399,
                                   400,
                                   401,
                                   999,
                                   1000,
                                   1001,
                                   1099511627776,
                                   1099511627777};
    std::vector<double> near;
    for (const double e : edges) {
      if (std::abs(e - n) <= 40 || std::abs(e - n) <= std::abs(n) / 4 || std::abs(e) == 1000 ||
          std::abs(e) == 1001) {
        near.push_back(e);
      }
    }
    switch (below(rng_, 6)) {
      case 0:
      case 1:
        if (!near.empty()) return appendNumber(out, any(near));
        [[fallthrough]];
      case 2:
        return appendNumber(out, n + pick(rng_, {-2.0, -1.0, 1.0, 2.0, 0.5}));
      case 3:
        return appendNumber(out, any(numbers_));
      case 4:
        out += pick<const char*>(
            rng_, {"-0", "1e-7", "1e400", "-1e400", "9007199254740993", "31415926535897932384"});
        return;
      default:
        appendNumber(out, chance(rng_, 0.5) ? -n : n * 35);
    }
  }

  // A value that is probably wrong where it stands.
  void wrong(std::string& out, const Json& v, const std::string& key) {
    if (const auto it = values_.find(key); it != values_.end() && chance(rng_, 0.2)) {
      out += writeJson(*any(it->second), 0);
      return;
    }
    if (v.isNumber() && chance(rng_, 0.8)) return number(out, v.asNumber());
    if (v.isString() && chance(rng_, 0.5)) {
      std::string s = v.asString();
      switch (below(rng_, 5)) {
        case 0:
          s = " " + s;
          break;
        case 1:
          s += "\xC2\xA0";  // a no-break space, which trim removes
          break;
        case 2:
          s = s.empty() ? "x" : s.substr(1);
          break;
        case 3:
          s = "";
          break;
        default:
          s = pick<std::string>(rng_, {"bass", "guitar", "first", "last", "p", "bend", "brindlet"});
      }
      return appendJsonString(out, s);
    }
    out += pick<const char*>(rng_, {"null", "true", "false", "0", "4", "\"4\"", "\"\"", "\"\\ud800\"", "[]",
                                    "[4, 4]", "[4]", "[4, 4, 4]", "{}", "{\"x\": 1}", "[{}]", "[[]]"});
  }

  // The text, sometimes with its first character as an escape (the same text).
  void string(std::string& out, const std::string& s, bool escape) {
    if (s.empty() || !(escape || chance(rng_, rate_))) return appendJsonString(out, s);
    std::string escaped;
    std::size_t pos = 0;
    const char32_t c = decodeUtf8(s, pos);
    static const char* const hex = "0123456789abcdef";
    const auto unit = [&](unsigned u) {
      escaped += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) escaped += hex[(u >> shift) & 0xF];
    };
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
    std::string rest;
    appendJsonString(rest, s.substr(pos));
    out += '"' + escaped + rest.substr(1);
  }

  void value(std::string& out, const Json& v, const std::string& key) {
    space(out);
    const bool here = &v == target_;
    // At the one fault of a container: a wrong value or a fault among its members.
    const int inside = here && (v.isObject() || v.isArray()) && chance(rng_, 0.6) ? 1 + below(rng_, 5) : 0;
    if ((here && inside == 0 && !(v.isString() && chance(rng_, 0.2))) || fault()) {
      wrong(out, v, key);
    } else if (v.isObject()) {
      object(out, v, inside);
    } else if (v.isArray()) {
      array(out, v, key, inside);
    } else if (v.isString()) {
      string(out, v.asString(), here);
    } else {
      out += writeJson(v, 0);
    }
    space(out);
  }

  // `inside`: 1 to 5 for one fault of its own (a member dropped, repeated,
  // added, the order shuffled, a name escaped), 0 for chance faults only.
  void object(std::string& out, const Json& v, int inside) {
    struct Member {
      std::string key;
      const Json* value;
      bool wrong;
    };
    std::vector<Member> members;
    for (const Json::Member& m : v.asObject()) members.push_back({m.first, &m.second, false});
    const auto at = [&](int extra) {
      return members.begin() + below(rng_, static_cast<int>(members.size()) + extra);
    };
    if (!members.empty() && (inside == 1 || fault())) members.erase(at(0));
    if (!members.empty() && (inside == 2 || fault())) {
      Member copy = *at(0);
      copy.wrong = chance(rng_, 0.5);
      members.insert(at(1), copy);
    }
    static const Json unknown = Json(Json::Object{{"x", Json(Json::Array{Json(1), Json("two")})}});
    if (inside == 3 || fault()) {
      members.insert(at(1),
                     Member{pick<std::string>(rng_, {"extra", "Duration", "fret ", ""}), &unknown, false});
    }
    if (inside == 4 || fault()) std::shuffle(members.begin(), members.end(), rng_);
    const int escaped = inside == 5 && !members.empty() ? below(rng_, static_cast<int>(members.size())) : -1;
    out += '{';
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i > 0) out += ',';
      space(out);
      name(out, members[i].key, static_cast<int>(i) == escaped);
      out += ':';
      if (members[i].wrong) {
        wrong(out, *members[i].value, members[i].key);
      } else {
        value(out, *members[i].value, members[i].key);
      }
    }
    out += '}';
  }

  void array(std::string& out, const Json& v, const std::string& key, int inside) {
    std::vector<const Json*> elements;
    for (const Json& e : v.asArray()) elements.push_back(&e);
    const auto at = [&](int extra) {
      return elements.begin() + below(rng_, static_cast<int>(elements.size()) + extra);
    };
    if (!elements.empty() && (inside == 1 || fault())) elements.erase(at(0));
    if (!elements.empty() && (inside == 2 || inside == 3 || fault())) {
      const Json* copy = *at(0);
      elements.insert(at(1), copy);
    }
    if (elements.size() > 1 && (inside >= 4 || fault())) std::shuffle(elements.begin(), elements.end(), rng_);
    out += '[';
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (i > 0) out += ',';
      value(out, *elements[i], key + "[]");
    }
    out += ']';
  }

  Rng& rng_;
  double rate_ = 0;
  const Json* target_ = nullptr;
  std::map<std::string, std::vector<const Json*>> values_;
  std::vector<double> numbers_;
};

// Faults in the text itself: cut short, a byte lost, changed or added,
// something after the value, a byte-order mark, nesting past the limit.
void breakText(Rng& rng, std::string& text) {
  if (text.empty()) return;
  const std::size_t at = static_cast<std::size_t>(below(rng, static_cast<int>(text.size())));
  switch (below(rng, 7)) {
    case 0:
      text.resize(at);
      break;
    case 1:
      text.erase(at, 1);
      break;
    case 2:
      text[at] = pick(rng, {'"', ',', '}', ']', '0', '\\', '\n', '\x01', 'x'});
      break;
    case 3:
      text.insert(at, 1, pick(rng, {'"', ',', '{', '[', ':', ' ', '\\'}));
      break;
    case 4:
      text += pick<const char*>(rng, {" x", "{}", "\n\n", ","});
      break;
    case 5:
      text = "\xEF\xBB\xBF" + text;
      break;
    default: {
      const std::size_t brace = text.rfind('}');
      text.insert(brace == std::string::npos ? 0 : brace,
                  ", \"deep\": " + std::string(513, '[') + std::string(513, ']'));
    }
  }
}

std::string describe(const Expected<ParsedDocument>& a) {
  return a ? "a document of " + std::to_string(a->doc.tracks.size()) + " tracks" : a.error();
}

TEST(DocumentTextReader, AnswersAsTheTreeReaderOnRandomAndBrokenFiles) {
  Rng rng(1106);
  std::map<std::string, int> answers;
  for (int i = 0; i < 2500; ++i) {
    const TabDocument doc = randomDocument(rng);
    const std::optional<SavedAudio> audio = randomAudio(rng);
    const std::string valid = serializeDocument(doc, audio);
    const Expected<ParsedDocument> back = parseDocument(valid);
    ASSERT_TRUE(back.ok()) << back.error() << "\n" << valid;
    ASSERT_EQ(back->doc, doc);
    ASSERT_EQ(back->audio, audio);
    Json file;
    ASSERT_TRUE(parseJson(valid, file));
    if (chance(rng, 0.3)) file.set("version", Json(pick(rng, {1.0, 0.0, 1.5, 2.5, 3.0, -1.0})));
    FileMutator mutator(rng, file);
    for (int round = 0; round < 14; ++round) {
      // One fault shows each check on its own; chance faults mix them.
      std::string text = round < 12 ? mutator.textWithOneFault(file)
                                    : mutator.text(file, pick(rng, {0.0, 0.003, 0.03, 0.1}));
      if (chance(rng, 0.1)) breakText(rng, text);
      const Expected<ParsedDocument> direct = parseDocument(text);
      const Expected<ParsedDocument> tree = test::parseDocumentThroughTree(text);
      ASSERT_TRUE(test::sameAnswer(direct, tree))
          << "direct: " << describe(direct) << "\ntree: " << describe(tree) << "\n"
          << text;
      ++answers[direct ? "read" : direct.error()];
    }
  }
  // Every answer comes up often enough for the comparison to mean something.
  for (const std::string& answer : {std::string("read"), std::string(notABrindletFile),
                                    std::string(newerBrindletFile), std::string(damagedBrindletFile)}) {
    EXPECT_GT(answers[answer], 2000) << answer;
  }
}

// The texts of a new document file with one change each, read both ways.
TEST(DocumentTextReader, AnswersAsTheTreeReaderOnChosenFiles) {
  const std::string doc = documentJsonText(newDocument());
  const std::string entries = R"("entries": [])";
  std::string pickup96 = doc;
  pickup96.replace(pickup96.find("\"pickupTicks\": 0"), 16, "\"pickupTicks\": 96");
  const auto withEntries = [&](const std::string& list) {
    std::string d = doc;
    return d.replace(d.find(entries), entries.size(), "\"entries\": " + list);
  };
  const std::string cases[] = {
      // Members in any order; the version after the document still converts its pickup.
      R"({"doc": )" + pickup96 +
          R"(, "audio": {"speed": 80, "path": "a.mp3", "loopEnd": null, "loopStart": 0}, )"
          R"("version": 1, "format": "brindlet"})",
      // The last of a repeated member counts, good or bad.
      R"({"format": "x", "format": "brindlet", "version": 2, "doc": )" + doc + "}",
      R"({"format": "brindlet", "format": 1, "version": 2, "doc": )" + doc + "}",
      R"({"format": "brindlet", "version": 3, "version": 2, "doc": [], "doc": )" + doc + "}",
      R"({"format": "brindlet", "version": 2, "doc": )" + doc + R"(, "doc": {}})",
      R"({"format": "brindlet", "version": 2, "doc": )" +
          withEntries(R"([{"notes": [], "duration": "x", "duration": 4}])") + "}",
      R"({"format": "brindlet", "version": 2, "doc": )" +
          withEntries(R"([{"notes": [], "duration": 4, "duration": 3}])") + "}",
      R"({"format": "brindlet", "version": 2, "doc": )" +
          withEntries(R"([{"notes": [{"string": 9, "fret": 0, "tech": []}], "notes": [], "duration": 4}])") +
          "}",
      R"({"format": "brindlet", "version": 2, "doc": )" +
          withEntries(R"([{"notes": [], "duration": 4, "marks": {"repeatStart": true}, "marks": {}}])") + "}",
      R"({"format": "brindlet", "version": 2, "audio": {"path": "a.mp3", "loopStart": null, "loopEnd": null,)"
      R"( "speed": 80}, "audio": 7, "doc": )" +
          doc + "}",
      // A string index checked against a tuning that stands after the entries.
      R"({"format": "brindlet", "version": 2, "doc": {"version": 1, "timeSignature": [4, 4], "keySignature": 0,)"
      R"( "tempo": 120, "tracks": [{"name": "Bass", "capo": 0, "entries": [{"notes": [{"string": 4, "fret": 0,)"
      R"( "tech": []}], "duration": 4}], "tuning": {"id": "x", "name": "x", "instrument": "bass", "family": "x",)"
      R"( "strings": [{"slot": "B", "pitch": 23}, {"slot": "E", "pitch": 28}, {"slot": "A", "pitch": 33},)"
      R"( {"slot": "D", "pitch": 38}, {"slot": "G", "pitch": 43}]}}]}})",
      // A fault after a damaged document makes the text no JSON at all.
      R"({"format": "brindlet", "version": 2, "doc": {}, "x": tru})",
      R"({"format": "brindlet", "version": 2, "doc": {}} x)",
      // Names with escapes, a pickup of the earlier format past the range.
      R"({"\u0066ormat": "brin\u0064let", "version": 2, "doc": )" + doc + "}",
      R"({"format": "brindlet", "version": 1, "doc": )" + doc.substr(0, doc.size() - 1) +
          R"(, "pickupTicks": 31415926535})",
      R"({"format": "brindlet", "version": 1, "doc": )" + doc.substr(0, doc.size() - 1) +
          R"(, "pickupTicks": "96"})",
      R"({"format": "brindlet", "version": 2, "doc": )" + doc.substr(0, doc.size() - 1) +
          R"(, "pickupTicks": null})",
  };
  for (const std::string& text : cases) {
    const Expected<ParsedDocument> direct = parseDocument(text);
    EXPECT_TRUE(test::sameAnswer(direct, test::parseDocumentThroughTree(text))) << describe(direct) << "\n"
                                                                                << text;
  }
  EXPECT_EQ(parseDocument(cases[0])->doc.pickupTicks, 3360);
  EXPECT_TRUE(parseDocument(cases[1]).ok());
  EXPECT_EQ(parseDocument(cases[2]).error(), notABrindletFile);
  EXPECT_TRUE(parseDocument(cases[5]).ok());
  EXPECT_EQ(parseDocument(cases[6]).error(), damagedBrindletFile);
  EXPECT_FALSE(parseDocument(cases[8])->doc.tracks[0].entries[0].marks.has_value());
  EXPECT_FALSE(parseDocument(cases[9])->audio.has_value());
  EXPECT_TRUE(parseDocument(cases[10]).ok());
  EXPECT_EQ(parseDocument(cases[11]).error(), notABrindletFile);
}

// Wide objects and long lists anywhere in the file are read in one pass.
TEST(DocumentTextReader, ReadsAFileWithAHundredThousandMembers) {
  std::string members;
  for (int i = 0; i < 100000; ++i) members += "\"m" + std::to_string(i) + "\": [" + std::to_string(i) + "], ";
  std::string doc = documentJsonText(newDocument());
  doc.insert(1, members);
  const std::string text = "{" + members + R"("format": "brindlet", )" + members +
                           R"("version": 2, "format": "brindlet", "doc": )" + doc + "}";
  const Expected<ParsedDocument> parsed = parseDocument(text);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed->doc, newDocument());
}

}  // namespace
}  // namespace brindlet
