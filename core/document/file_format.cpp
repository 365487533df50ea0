#include "document/file_format.h"

#include <cmath>

#include "document/doc_json.h"
#include "document/doc_json_reader.h"
#include "json/json.h"
#include "json/json_reader.h"

namespace brindlet {

namespace {

// Format 1 counted ticks with a whole note of 384; 13440 / 384 = 35.
constexpr double kVersionOneTickFactor = 35;

std::string serializeWrapper(const TabDocument& doc, const std::optional<SavedAudio>& audio, int indent) {
  std::string out;
  // A little more than the indented text takes for an entry and for a note
  // (about 76 and 130 bytes), so that a large document's text is written
  // without growing the string once more.
  std::size_t room = 1024;
  for (const TabTrack& t : doc.tracks) {
    for (const TabEntry& e : t.entries) room += 80 + e.notes.size() * 150;
  }
  out.reserve(indent > 0 ? room : room / 3);
  JsonWriter w(out, indent);
  w.beginObject();
  w.key("format");
  w.value(formatTag);
  w.key("version");
  w.value(formatVersion);
  w.key("doc");
  writeDocumentJson(w, doc);
  if (audio) {
    w.key("audio");
    writeSavedAudioJson(w, *audio);
  }
  w.endObject();
  return out;
}

}  // namespace

std::string serializeDocument(const TabDocument& doc, const std::optional<SavedAudio>& audio) {
  std::string out = serializeWrapper(doc, audio, 2);
  out += '\n';
  return out;
}

std::string serializeDocumentCompact(const TabDocument& doc, const std::optional<SavedAudio>& audio) {
  return serializeWrapper(doc, audio, 0);
}

bool mayBeginDocument(std::string_view head) {
  const std::size_t first = head.find_first_not_of(" \t\n\r");
  return first == std::string_view::npos || head[first] == '{';
}

// The wrapper is read in one pass over the text, the document straight into
// the model. Its members may stand in any order and the checks answer in
// their fixed order, so each member is only noted here and judged at the end;
// the last of a repeated member counts.
Expected<ParsedDocument> parseDocument(std::string_view text) {
  JsonReader r(text);
  // Not an object: no `format`, whether the text is JSON or not.
  if (r.peek() != JsonReader::Kind::object || !r.beginObject()) return Failure{std::string(notABrindletFile)};
  bool format = false;
  std::optional<double> version;
  std::optional<DocumentReading> doc;
  std::optional<SavedAudio> audio;
  std::string_view name;
  while (r.nextMember(name)) {
    if (name == "format") {
      std::string_view tag;
      format = r.readString(tag) && tag == formatTag;
    } else if (name == "version") {
      double v = 0;
      version.reset();
      if (r.readNumber(v)) version = v;
    } else if (name == "doc") {
      doc = readDocumentText(r);
    } else if (name == "audio") {
      audio = readSavedAudioJson(r);
    } else {
      r.skipValue();
    }
  }
  if (!r.finish() || !format) return Failure{std::string(notABrindletFile)};
  if (!version || *version > formatVersion) return Failure{std::string(newerBrindletFile)};
  const std::optional<double> factor =
      *version < formatVersion ? std::optional<double>(kVersionOneTickFactor) : std::nullopt;
  // Every member of every record is checked, so that no later step ever
  // works on a record it cannot lay out or draw. A version too large for a
  // number would be saved as null, which no reader takes back.
  if (!doc || !doc->ok || !doc->takePickup(factor) || !std::isfinite(doc->doc.version)) {
    return Failure{std::string(damagedBrindletFile)};
  }
  return ParsedDocument{std::move(doc->doc), std::move(audio)};
}

}  // namespace brindlet
