// The document file read the way the program first read it: the whole text
// parsed into a Json tree, then the wrapper's checks and readDocumentJson over
// the tree. parseDocument reads the text directly; the differential tests and
// the fuzz target hold it to this reader's answers for every text.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "document/doc_json.h"
#include "document/file_format.h"
#include "json/json.h"

namespace brindlet::test {

// A missing or malformed audio part gives nullopt rather than a failure, so the document can still
// be read without its song link. Both loop keys must be present: null passes and reads as no
// value, while an absent key rejects the whole link. A NaN loop point fails the >= 0 test, but
// speed has no range check here.
inline std::optional<SavedAudio> treeSavedAudio(const Json* audio) {
  const auto seconds = [](const Json* v) {
    return v != nullptr && (v->isNull() || (v->isNumber() && v->asNumber() >= 0));
  };
  const auto secondsOf = [](const Json& v) {
    return v.isNull() ? std::nullopt : std::optional<double>(v.asNumber());
  };
  if (audio == nullptr || !audio->isObject()) return std::nullopt;
  const Json* path = audio->find("path");
  const Json* loopStart = audio->find("loopStart");
  const Json* loopEnd = audio->find("loopEnd");
  const Json* speed = audio->find("speed");
  if (path == nullptr || !path->isString() || path->asString().empty()) return std::nullopt;
  if (!seconds(loopStart) || !seconds(loopEnd)) return std::nullopt;
  if (speed == nullptr || !speed->isNumber()) return std::nullopt;
  return SavedAudio{path->asString(), secondsOf(*loopStart), secondsOf(*loopEnd), speed->asNumber()};
}

// Tests just the outline of the document: the kinds of the top-level values, at least one track,
// and for every track an entries array and a tuning with four or more strings. The contents of the
// entries are left to readDocumentJson.
inline bool treeDocumentShape(const Json& doc) {
  if (!doc.isObject()) return false;
  const Json* ts = doc.find("timeSignature");
  const Json* key = doc.find("keySignature");
  const Json* tempo = doc.find("tempo");
  const Json* tracks = doc.find("tracks");
  if (ts == nullptr || !ts->isArray() || key == nullptr || !key->isNumber() || tempo == nullptr ||
      !tempo->isNumber() || tracks == nullptr || !tracks->isArray() || tracks->size() == 0) {
    return false;
  }
  for (const Json& track : tracks->asArray()) {
    const Json* entries = track.find("entries");
    const Json* tuning = track.find("tuning");
    const Json* strings = tuning != nullptr ? tuning->find("strings") : nullptr;
    if (entries == nullptr || !entries->isArray() || strings == nullptr || !strings->isArray() ||
        strings->size() < 4) {
      return false;
    }
  }
  return true;
}

// The order of the checks picks the message. Text that isn't JSON or lacks the format tag is not a
// Brindlet file, then a missing, non-numeric or too high version reads as a newer file, and after
// that failures are reported as damage.
inline Expected<ParsedDocument> parseDocumentThroughTree(std::string_view text) {
  Json file;
  if (!parseJson(text, file)) return Failure{std::string(notABrindletFile)};
  const Json* format = file.find("format");
  if (format == nullptr || !format->isString() || format->asString() != formatTag) {
    return Failure{std::string(notABrindletFile)};
  }
  const Json* version = file.find("version");
  if (version == nullptr || !version->isNumber() || version->asNumber() > formatVersion) {
    return Failure{std::string(newerBrindletFile)};
  }
  Json* doc = file.findMut("doc");
  if (doc == nullptr || !treeDocumentShape(*doc)) return Failure{std::string(damagedBrindletFile)};
  // Files below the current version hold the pickup in units 35 times larger, so 96 becomes 3360.
  // This must happen before readDocumentJson sees the tree. A missing or null pickup becomes 0.
  if (version->asNumber() < formatVersion) {
    const Json* pickup = doc->find("pickupTicks");
    double ticks = 0;
    if (pickup != nullptr && !pickup->isNull()) {
      if (!pickup->isNumber()) return Failure{std::string(damagedBrindletFile)};
      ticks = pickup->asNumber() * 35;
    }
    doc->set("pickupTicks", Json(ticks));
  }
  Expected<TabDocument> read = readDocumentJson(*doc);
  if (!read || !std::isfinite(read->version)) return Failure{std::string(damagedBrindletFile)};
  return ParsedDocument{std::move(*read), treeSavedAudio(file.find("audio"))};
}

// Both readers give the same answer: the same refusal, or equal documents
// and song links.
inline bool sameAnswer(const Expected<ParsedDocument>& a, const Expected<ParsedDocument>& b) {
  // Comparing the outcomes first means error() is read when both failed and the documents when
  // both succeeded.
  if (a.ok() != b.ok()) return false;
  if (!a.ok()) return a.error() == b.error();
  return a->doc == b->doc && a->audio == b->audio;
}

}  // namespace brindlet::test
