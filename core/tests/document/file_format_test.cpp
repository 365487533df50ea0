/*
 * Checks the whole file format: the wrapper with its format name and version, the document inside
 * it and the optional song link. Writing is compared byte for byte with two golden texts, and
 * reading is checked by round trips and by small files that the helpers assemble from JSON text. A
 * file can fail with one of three messages, while a malformed song link is dropped and the
 * document still opens. Pickups in files before version 2 use another unit and are converted on
 * reading.
 */
#include "document/file_format.h"

#include <gtest/gtest.h>

#include "document/doc_json.h"
#include "json/json.h"
#include "tests/builders.h"

namespace brindlet {
namespace {

using test::entry;
using test::note;

// The expected bytes of a new document's file, including the line feed at the end. The wrapper's
// version 2 and the document's version 1 are separate numbers. Without a song link there is no
// audio member at all, not even a null one.
constexpr const char* kNewDocumentText = R"({
  "format": "brindlet",
  "version": 2,
  "doc": {
    "version": 1,
    "timeSignature": [
      4,
      4
    ],
    "keySignature": 0,
    "tempo": 120,
    "pickupTicks": 0,
    "tracks": [
      {
        "name": "Bass",
        "tuning": {
          "id": "bass-eadg",
          "name": "Bass EADG",
          "instrument": "bass",
          "family": "Bass EADG",
          "strings": [
            {
              "slot": "E",
              "pitch": 28
            },
            {
              "slot": "A",
              "pitch": 33
            },
            {
              "slot": "D",
              "pitch": 38
            },
            {
              "slot": "G",
              "pitch": 43
            }
          ]
        },
        "capo": 0,
        "entries": []
      }
    ]
  }
}
)";

// What the page's JSON.stringify(wrapper, null, 2) + "\n" gives for the
// document and song link of everyOptionalMember().
constexpr const char* kEveryMemberText = R"json(
{
  "format": "brindlet",
  "version": 2,
  "doc": {
    "version": 1,
    "timeSignature": [
      6,
      8
    ],
    "keySignature": -3,
    "tempo": 96,
    "pickupTicks": 2520,
    "tracks": [
      {
        "name": "Bass \"Fretless\" ♪",
        "tuning": {
          "id": "custom",
          "name": "Custom",
          "instrument": "bass",
          "family": "Bass BEADG",
          "strings": [
            {
              "slot": "B (low)",
              "pitch": 23
            },
            {
              "slot": "E",
              "pitch": 28
            },
            {
              "slot": "A",
              "pitch": 33
            },
            {
              "slot": "D",
              "pitch": 38
            },
            {
              "slot": "G",
              "pitch": 43
            }
          ]
        },
        "capo": 2,
        "entries": [
          {
            "notes": [
              {
                "string": 0,
                "fret": 0,
                "tech": []
              },
              {
                "string": 3,
                "fret": 24,
                "tech": [
                  "bend",
                  "palmMute"
                ],
                "tied": true,
                "respell": true,
                "bend": 6,
                "lf": 4,
                "rf": "c"
              }
            ],
            "duration": 8,
            "dotted": true,
            "triplet": true,
            "marks": {
              "section": {
                "label": "Verse \\ 1 ✓",
                "newLine": false,
                "timeSignature": [
                  3,
                  4
                ],
                "keySignature": 7,
                "tempo": 400
              },
              "change": {
                "timeSignature": [
                  12,
                  16
                ],
                "keySignature": -7,
                "tempo": 20
              },
              "repeatStart": true,
              "repeatEnd": 99,
              "ending": "first"
            }
          },
          {
            "notes": [],
            "duration": 16,
            "tuplet": 7,
            "marks": {
              "ending": "last"
            }
          },
          {
            "notes": [],
            "duration": 1,
            "barRepeat": 2
          }
        ]
      }
    ]
  },
  "audio": {
    "path": "C:\\Songs\\Take 1.mp3",
    "loopStart": 1.25,
    "loopEnd": null,
    "speed": 87.5
  }
}
)json";

// The document whose file is kEveryMemberText; a value changed here must be changed there as well.
// Many values sit at the ends of their ranges, such as fret 24, key signatures 7 and -7, tempos 20
// and 400 and repeat count 99, so the round trip also shows that the reader accepts the limits
// themselves.
TabDocument everyOptionalMember() {
  TuningRecord tuning = *presetTuning("bass-beadg");
  // Only the id and the name are replaced. The family stays \"Bass BEADG\", so the golden text
  // shows a custom tuning that keeps the family of its preset.
  tuning.id = "custom";
  tuning.name = "Custom";
  TabDocument doc = newDocument(tuning);
  doc.timeSignature = {6, 8};
  doc.keySignature = -3;
  doc.tempo = 96;
  doc.pickupTicks = 2520;
  TabTrack& track = doc.tracks[0];
  // The quotes must be escaped in the file, while the note sign is written as plain UTF-8.
  track.name = "Bass \"Fretless\" ♪";
  track.capo = 2;
  TabNote top = note(3, 24, {"bend", "palmMute"});
  top.tied = true;
  top.respell = true;
  top.bend = 6;
  top.lf = 4;
  top.rf = "c";
  TabEntry first = entry(8, {note(0, 0), top}, true);
  first.triplet = true;
  BarMarks marks;
  SectionMark section = test::section("Verse \\ 1 ✓", false);
  section.timeSignature = TimeSignature{3, 4};
  section.keySignature = 7;
  section.tempo = 400;
  marks.section = section;
  marks.change = BarChange{TimeSignature{12, 16}, -7, 20};
  marks.repeatStart = true;
  marks.repeatEnd = 99;
  marks.ending = Ending::first;
  first.marks = marks;
  TabEntry second = entry(16);
  second.tuplet = 7;
  // The optional needs a value before its ending can be set through the arrow. The other marks
  // stay unset, so only the ending is written.
  second.marks = BarMarks{};
  second.marks->ending = Ending::last;
  track.entries.assign({first, second, test::barRepeat(2)});
  return doc;
}

// The missing loop end is written as null, unlike the document's optional members, which are left
// out when unset. The path's backslashes have to come out doubled in the JSON.
const SavedAudio kSong{"C:\\Songs\\Take 1.mp3", 1.25, std::nullopt, 87.5};

// The golden text above starts with the line feed after the raw string's
// opening; the file itself does not.
std::string everyMemberText() { return std::string(kEveryMemberText).substr(1); }

// Compares the full text, so a change in indent, member order or the final line feed fails here.
TEST(FileFormat, WritesANewDocumentAsThePageWould) {
  EXPECT_EQ(serializeDocument(newDocument()), kNewDocumentText);
}

TEST(FileFormat, WritesEveryOptionalMemberInDeclaredOrder) {
  EXPECT_EQ(serializeDocument(everyOptionalMember(), kSong), everyMemberText());
}

// Three song links are crossed with two documents. The link starting at 0 matters because 0 must
// come back as a set loop start, not as an absent one.
TEST(FileFormat, ReadsBackWhatItWrites) {
  for (const auto& audio : {std::optional<SavedAudio>{}, std::optional<SavedAudio>{kSong},
                            std::optional<SavedAudio>{SavedAudio{"/a.mp3", 0, 12.5, 50}}}) {
    for (const TabDocument& doc : {newDocument(), everyOptionalMember()}) {
      Expected<ParsedDocument> back = parseDocument(serializeDocument(doc, audio));
      ASSERT_TRUE(back.ok()) << back.error();
      EXPECT_EQ(back->doc, doc);
      EXPECT_EQ(back->audio, audio);
    }
  }
}

// mayBeginDocument looks for an opening brace after JSON white space. True means only that the
// text is not ruled out yet: an empty head passes, and so does \" {[\", which can never become
// valid JSON.
TEST(FileFormat, ATextIsKnownNotToBeADocumentFromItsFirstCharacter) {
  for (const std::string& head : {std::string(""), std::string(" \n\t\r "), std::string("{"),
                                  std::string("\n  {\"format\""), std::string(" {[")}) {
    EXPECT_TRUE(mayBeginDocument(head)) << head;
  }
  // The form feed is not JSON white space, and a byte-order mark is not skipped, so both rule a
  // text out although a brace follows.
  for (const std::string& head : {std::string(4096, '\0'), std::string("  ["), std::string("\xEF\xBB\xBF{"),
                                  std::string("\f{"), std::string("null")}) {
    // A valid file is added after each head, so the head alone is the cause of the refusal. If
    // parseDocument accepted one of these, a caller trusting mayBeginDocument would turn away a
    // readable file.
    EXPECT_FALSE(mayBeginDocument(head)) << head;
    // The reader refuses every such text as not a document.
    EXPECT_EQ(parseDocument(head + serializeDocument(newDocument())).error(), notABrindletFile) << head;
  }
}

// The compact form must carry the same content as the indented one, so both documents are read
// back with and without a song link.
TEST(FileFormat, TheCompactTextReadsBackAsTheFileTextDoes) {
  for (const auto& audio : {std::optional<SavedAudio>{}, std::optional<SavedAudio>{kSong}}) {
    for (const TabDocument& doc : {newDocument(), everyOptionalMember()}) {
      const std::string compact = serializeDocumentCompact(doc, audio);
      Json tree;
      ASSERT_TRUE(parseJson(compact, tree));
      // Parsing and writing again with indent 0 gives the tightest text in the same member order,
      // so equality rules out stray white space without searching inside strings.
      EXPECT_EQ(compact, writeJson(tree, 0)) << "no white space";
      // The compact text must take less than half the bytes of the indented one.
      EXPECT_LT(compact.size() * 2, serializeDocument(doc, audio).size());
      Expected<ParsedDocument> back = parseDocument(compact);
      ASSERT_TRUE(back.ok()) << back.error();
      EXPECT_EQ(back->doc, doc);
      EXPECT_EQ(back->audio, audio);
    }
  }
}

// A version-2 file around the given document JSON (a new document when empty).
std::string fileWith(const std::string& version, const std::string& doc = "", const std::string& audio = "") {
  std::string text = R"({"format": "brindlet", )";
  // The version is pasted in as raw JSON, so \"2\" with its quotes makes a string and 2.5 a
  // fraction. An empty argument leaves the member out, which is how a file without a version is
  // made.
  if (!version.empty()) text += R"("version": )" + version + ", ";
  text += R"("doc": )" + (doc.empty() ? documentJsonText(newDocument()) : doc);
  // The song link is raw JSON too, and an empty argument means no audio member.
  if (!audio.empty()) text += R"(, "audio": )" + audio;
  return text + "}";
}

// The JSON of a new document with one member of the first track replaced.
std::string docWithTrackMember(const char* member, Json value) {
  Json doc;
  EXPECT_TRUE(parseJson(documentJsonText(newDocument()), doc));
  // The track is a copy, so changing it does not touch the tree. The tracks list has to be set
  // again below for the change to reach the text.
  Json track = doc.find("tracks")->asArray()[0];
  // A null value removes the member instead of writing null, so this helper cannot produce a
  // member that is null.
  if (value.isNull()) {
    track.erase(member);
  } else {
    track.set(member, std::move(value));
  }
  // A new document has a single track, so a list of one replaces the whole list.
  doc.set("tracks", Json(Json::Array{track}));
  return writeJson(doc, 0);
}

// The entries are given as JSON text and must parse even when they describe an invalid document; a
// typing error in a case then fails here, not as a refusal that looks right.
std::string docWithEntries(const std::string& entries) {
  return docWithTrackMember("entries", [&] {
    Json j;
    EXPECT_TRUE(parseJson(entries, j)) << entries;
    return j;
  }());
}

// A new document whose own version is too large for a number.
std::string hugeDocVersion() {
  std::string doc = documentJsonText(newDocument());
  // The replacement is made in the text because 1e999 exceeds the range of a double and could not
  // be put in through a Json number.
  const std::string version = "\"version\": 1,";
  return doc.replace(doc.find(version), version.size(), "\"version\": 1e999,");
}

// The three messages follow the order of the checks. Text that is not JSON, or lacks the right
// format name, is not a document file; next a version that is missing, not a number or not
// supported counts as newer; only then can a bad document count as damaged. A file cut short is
// therefore not ours, even when its format name can still be read.
TEST(FileFormat, Refusals) {
  const std::string notOurs(notABrindletFile), newer(newerBrindletFile), damaged(damagedBrindletFile);
  // Each member of this tuning is well formed. It is refused because a bass with three strings is
  // not accepted.
  Json threeStrings;
  ASSERT_TRUE(parseJson(R"({"id": "custom", "name": "x", "instrument": "bass", "family": "x",
      "strings": [{"slot": "E", "pitch": 28}, {"slot": "A", "pitch": 33}, {"slot": "D", "pitch": 38}]})",
                        threeStrings));
  const std::pair<std::string, std::string> cases[] = {
      {"", notOurs},
      {"[]", notOurs},
      {"null", notOurs},
      {"42", notOurs},
      {"{\"version\": 2}", notOurs},
      {"{\"format\": \"brindle\", \"version\": 2}", notOurs},
      {"{\"format\": \"brindlet\", \"version\": 2,", notOurs},
      {fileWith("3"), newer},
      {fileWith("\"2\""), newer},
      {fileWith(""), newer},
      {fileWith("2.5"), newer},
      {fileWith("null"), newer},
      {fileWith("2", "[]"), damaged},
      {R"({"format": "brindlet", "version": 2})", damaged},
      {fileWith("2", R"({"timeSignature": [4, 4], "keySignature": 0, "tempo": 120, "tracks": []})"), damaged},
      {fileWith("2", docWithTrackMember("entries", Json())), damaged},
      {fileWith("2", docWithTrackMember("tuning", threeStrings)), damaged},
      // Members inside the entries are checked too.
      {fileWith("2", docWithEntries(R"([{"notes": [], "duration": 3}])")), damaged},
      {fileWith("2", docWithEntries(R"([{"notes": [{"string": 4, "fret": 0, "tech": []}], "duration": 4}])")),
       damaged},
      {fileWith("2",
                docWithEntries(R"([{"notes": [{"string": 0, "fret": 25, "tech": []}], "duration": 4}])")),
       damaged},
      {fileWith("2",
                docWithEntries(R"([{"notes": [{"string": 0, "fret": "5", "tech": []}], "duration": 4}])")),
       damaged},
      {fileWith("2", docWithEntries(R"([{"notes": [{"string": 0, "fret": 5}], "duration": 4}])")), damaged},
      {fileWith("2", docWithEntries(R"([{"notes": [], "duration": 4, "marks": {"repeatEnd": 1}}])")),
       damaged},
      {fileWith("2", docWithEntries(R"([42])")), damaged},
      {fileWith("2", hugeDocVersion()), damaged},
  };
  for (const auto& [text, refusal] : cases) {
    Expected<ParsedDocument> parsed = parseDocument(text);
    // Stops before error() is asked of a result that holds a document.
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error(), refusal) << text;
  }
}

// Files below version 2 store the pickup in a unit 35 times as large: 96 becomes 96 * 35 = 3360
// and 48 becomes 1680. In those files an absent or null pickup means 0, whereas in version 2 an
// absent one stays absent. Version 1.5 counts as older and is converted, while 2.5 is refused as
// newer.
TEST(FileFormat, OlderVersionsConvertThePickup) {
  struct Case {
    std::string version;
    std::string pickup;  // the member's JSON, or empty for none
    std::optional<Ticks> expected;
  };
  const Case cases[] = {
      {"1", "96", 3360},       {"1", "", 0},        {"1", "null", 0}, {"0", "48", 1680}, {"1.5", "96", 3360},
      {"2", "", std::nullopt}, {"2", "3360", 3360},
  };
  for (const Case& c : cases) {
    Json doc;
    ASSERT_TRUE(parseJson(documentJsonText(newDocument()), doc));
    // The pickup of the new document must go first. The last of a repeated member counts, so the 0
    // already there would win over the case's value put in before it.
    doc.erase("pickupTicks");
    std::string docText = writeJson(doc, 0);
    // Position 1 is just after the opening brace. The comma is needed because other members
    // follow.
    if (!c.pickup.empty()) docText.insert(1, "\"pickupTicks\": " + c.pickup + ", ");
    Expected<ParsedDocument> parsed = parseDocument(fileWith(c.version, docText));
    ASSERT_TRUE(parsed.ok()) << c.version << " " << c.pickup << ": " << parsed.error();
    EXPECT_EQ(parsed->doc.pickupTicks, c.expected) << c.version << " " << c.pickup;
  }
}

// The link is taken whole or not at all. Both loop members must be present, though either may be
// null, so leaving out loopEnd loses the link. A negative loop start, an empty path or a speed
// given as text does the same, while an unknown member is ignored.
TEST(FileFormat, SongLinkIsKeptOnlyWhenWellFormed) {
  const std::pair<std::string, std::optional<SavedAudio>> cases[] = {
      {R"({"path": "/s.mp3", "loopStart": null, "loopEnd": 12.5, "speed": 75})",
       SavedAudio{"/s.mp3", std::nullopt, 12.5, 75}},
      {R"({"path": "/s.mp3", "loopStart": 1, "loopEnd": 2, "speed": 100, "extra": true})",
       SavedAudio{"/s.mp3", 1, 2, 100}},
      {R"({"path": "/s.mp3", "loopStart": -1, "loopEnd": 2, "speed": 100})", std::nullopt},
      {R"({"path": "", "loopStart": null, "loopEnd": null, "speed": 100})", std::nullopt},
      {R"({"path": "/s.mp3", "loopStart": null, "speed": 100})", std::nullopt},
      {R"({"path": "/s.mp3", "loopStart": null, "loopEnd": null, "speed": "100"})", std::nullopt},
      {R"({"path": 7, "loopStart": null, "loopEnd": null, "speed": 100})", std::nullopt},
      {R"("/s.mp3")", std::nullopt},
  };
  for (const auto& [audio, expected] : cases) {
    Expected<ParsedDocument> parsed = parseDocument(fileWith("2", "", audio));
    // A bad link must not keep the user from opening the document, so parsing has to succeed in
    // each case.
    ASSERT_TRUE(parsed.ok()) << audio << ": " << parsed.error();
    EXPECT_EQ(parsed->audio, expected) << audio;
    // The document must come through unchanged whether the link was kept or dropped.
    EXPECT_EQ(parsed->doc, newDocument()) << audio;
  }
}

}  // namespace
}  // namespace brindlet
