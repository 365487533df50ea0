#include "document/file_format.h"

#include <cmath>

#include "document/doc_json.h"
#include "json/json.h"

namespace brindlet {

namespace {

// Format 1 counted ticks with a whole note of 384; 13440 / 384 = 35.
constexpr double kVersionOneTickFactor = 35;

void writeSeconds(JsonWriter& w, const std::optional<double>& s) {
  if (s) {
    w.value(*s);
  } else {
    w.null();
  }
}

bool isSeconds(const Json* v) {
  return v != nullptr && (v->isNull() || (v->isNumber() && v->asNumber() >= 0));
}

std::optional<double> secondsOf(const Json& v) {
  if (v.isNull()) return std::nullopt;
  return v.asNumber();
}

std::optional<SavedAudio> readSavedAudio(const Json* audio) {
  if (audio == nullptr || !audio->isObject()) return std::nullopt;
  const Json* path = audio->find("path");
  const Json* loopStart = audio->find("loopStart");
  const Json* loopEnd = audio->find("loopEnd");
  const Json* speed = audio->find("speed");
  if (path == nullptr || !path->isString() || path->asString().empty()) return std::nullopt;
  if (!isSeconds(loopStart) || !isSeconds(loopEnd)) return std::nullopt;
  if (speed == nullptr || !speed->isNumber()) return std::nullopt;
  return SavedAudio{path->asString(), secondsOf(*loopStart), secondsOf(*loopEnd), speed->asNumber()};
}

// The outer shape every document must have; the full member check of the
// document reader follows it.
bool hasDocumentShape(const Json& doc) {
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

}  // namespace

std::string serializeDocument(const TabDocument& doc, const std::optional<SavedAudio>& audio) {
  std::string out;
  // Roughly what a note entry takes in the indented text.
  std::size_t entries = 0;
  for (const TabTrack& t : doc.tracks) entries += t.entries.size();
  out.reserve(1024 + entries * 160);
  JsonWriter w(out, 2);
  w.beginObject();
  w.key("format");
  w.value(formatTag);
  w.key("version");
  w.value(formatVersion);
  w.key("doc");
  writeDocumentJson(w, doc);
  if (audio) {
    w.key("audio");
    w.beginObject();
    w.key("path");
    w.value(audio->path);
    w.key("loopStart");
    writeSeconds(w, audio->loopStart);
    w.key("loopEnd");
    writeSeconds(w, audio->loopEnd);
    w.key("speed");
    w.value(audio->speed);
    w.endObject();
  }
  w.endObject();
  out += '\n';
  return out;
}

Expected<ParsedDocument> parseDocument(std::string_view text) {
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
  if (doc == nullptr || !hasDocumentShape(*doc)) return Failure{std::string(damagedBrindletFile)};

  if (version->asNumber() < formatVersion) {
    const Json* pickup = doc->find("pickupTicks");
    double ticks = 0;
    if (pickup != nullptr && !pickup->isNull()) {
      if (!pickup->isNumber()) return Failure{std::string(damagedBrindletFile)};
      ticks = pickup->asNumber() * kVersionOneTickFactor;
    }
    doc->set("pickupTicks", Json(ticks));
  }

  // Every member of every record is checked, so that no later step ever
  // works on a record it cannot lay out or draw.
  Expected<TabDocument> read = readDocumentJson(*doc);
  // A version too large for a number would be saved as null, which no reader
  // takes back.
  if (!read || !std::isfinite(read->version)) return Failure{std::string(damagedBrindletFile)};
  return ParsedDocument{std::move(*read), readSavedAudio(file.find("audio"))};
}

}  // namespace brindlet
