/*
 * Checks the document's JSON on its own, without the file wrapper around it. A document is built
 * in memory, written with documentJsonText and read back with readDocumentJson, and the result is
 * compared as a value and as text. The refusal test edits the written text of the fullest
 * document, so the builder's values and the search strings there have to change together.
 */
#include "document/doc_json.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/builders.h"
#include "tests/json_builders.h"

namespace brindlet {
namespace {

using test::entry;
using test::note;

using test::parsed;

// Sets each optional member to a value that differs from its absent state, so that a member lost
// in writing or reading shows up in the comparison. The triplet and the tuplet stand on separate
// entries, and the bar repeat has an entry to itself.
TabDocument everyOptionalMember() {
  TabDocument doc = newDocument();
  doc.pickupTicks = 3360;
  TabNote n = note(1, 5, {"bend", "vibrato"});
  n.tied = true;
  n.respell = true;
  n.bend = 2;
  n.lf = 3;
  n.rf = "i";
  TabEntry e = entry(8, {note(0, 0), n}, true);
  e.triplet = true;
  BarMarks m;
  SectionMark s = test::section("Chorus ♪", false);
  s.timeSignature = TimeSignature{6, 8};
  s.keySignature = -3;
  s.tempo = 96;
  m.section = s;
  BarChange c;
  c.tempo = 100;
  m.change = c;
  m.repeatStart = true;
  m.repeatEnd = 3;
  m.ending = Ending::first;
  e.marks = m;
  TabEntry q = entry(16);
  q.tuplet = 6;
  doc.tracks[0].entries.assign({e, q, test::barRepeat(2)});
  return doc;
}

TEST(DocumentJson, RoundTripsEveryMember) {
  const TabDocument doc = everyOptionalMember();
  const std::string text = documentJsonText(doc);
  Expected<TabDocument> back = readDocumentJson(parsed(text));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, doc);
  // Writing again must give the same text, so repeated saves do not alter a file.
  EXPECT_EQ(documentJsonText(*back), text);
}

TEST(DocumentJson, WritesMembersInDeclaredOrderAndOnlyWhenSet) {
  const std::string text = documentJsonText(newDocument());
  const std::string head =
      "{\n  \"version\": 1,\n  \"timeSignature\": [\n    4,\n    4\n  ],\n  \"keySignature\": 0,\n"
      "  \"tempo\": 120,\n  \"pickupTicks\": 0,\n  \"tracks\": [\n    {\n      \"name\": \"Bass\",\n";
  // Only the start is compared, which fixes the member order and the two-space indent without
  // repeating the whole tuning.
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find("\"entries\": []"), std::string::npos);

  std::string one;
  // Indent 0 writes without white space. The unset dotted, tuplet and marks members must leave no
  // trace in the text.
  JsonWriter w(one, 0);
  writeEntryJson(w, entry(4, {note(2, 7)}));
  EXPECT_EQ(one, "{\"notes\":[{\"string\":2,\"fret\":7,\"tech\":[]}],\"duration\":4}");
}

TEST(DocumentJson, AbsentPickupStaysAbsent) {
  Json j = parsed(documentJsonText(newDocument()));
  // An absent pickup is a state of its own, distinct from 0: it reads as nullopt and is not
  // written again.
  j.erase("pickupTicks");
  Expected<TabDocument> doc = readDocumentJson(j);
  ASSERT_TRUE(doc.ok());
  EXPECT_FALSE(doc->pickupTicks.has_value());
  EXPECT_EQ(documentJsonText(*doc).find("pickupTicks"), std::string::npos);
}

// Each case breaks one member of a valid document.
TEST(DocumentJson, RefusesMalformedMembers) {
  const std::string good = documentJsonText(everyOptionalMember());
  // The first match of `from` is the one replaced, so each string must find the intended member.
  // \"tempo\": 96 reaches the section mark because the document's own tempo is 120, and \"tech\":
  // [ with a line feed skips the first note, whose empty list is written as [].
  const struct {
    const char* from;
    const char* to;
  } cases[] = {
      {"\"duration\": 8", "\"duration\": 3"},
      {"\"duration\": 8", "\"duration\": \"8\""},
      {"\"string\": 1", "\"string\": 4"},
      {"\"string\": 1", "\"string\": -1"},
      {"\"string\": 1", "\"string\": 0"},  // two notes on one string
      {"\"fret\": 5", "\"fret\": 25"},
      {"\"fret\": 5", "\"fret\": 2.5"},
      {"\"tech\": [\n", "\"tech\": 7, \"x\": [\n"},
      {"\"vibrato\"", "\"wobble\""},
      {"\"bend\",", "\"vibrato\","},  // unsorted, duplicate
      {"\"bend\": 2", "\"bend\": 4"},
      {"\"lf\": 3", "\"lf\": 5"},
      {"\"rf\": \"i\"", "\"rf\": \"x\""},
      {"\"tied\": true", "\"tied\": 1"},
      {"\"tuplet\": 6", "\"tuplet\": 3"},
      {"\"repeatEnd\": 3", "\"repeatEnd\": 100"},
      {"\"ending\": \"first\"", "\"ending\": \"second\""},
      {"\"label\": \"Chorus ♪\"", "\"label\": \" Chorus\""},
      {"\"newLine\": false", "\"newLine\": 0"},
      {"\"tempo\": 96", "\"tempo\": 401"},
      {"\"keySignature\": -3", "\"keySignature\": 8"},
      {"\"capo\": 0", "\"capo\": 24"},
      {"\"instrument\": \"bass\"", "\"instrument\": \"lute\""},
      {"\"pickupTicks\": 3360", "\"pickupTicks\": -1"},
      {"\"barRepeat\": 2", "\"barRepeat\": 3"},
  };
  for (const auto& c : cases) {
    std::string text = good;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, std::strlen(c.from), c.to);
    Json j;
    // The changed text must still be JSON, so that the refusal comes from the document reader and
    // not from the parser.
    ASSERT_TRUE(parseJson(text, j)) << c.to;
    EXPECT_FALSE(readDocumentJson(j).ok()) << c.to;
  }
}

}  // namespace
}  // namespace brindlet
