/*
 * Reads and writes the song link as a JSON object, with one validity check that other code can
 * call too. The reader streams through the members in whatever order they come, notes which ones
 * were read successfully, and judges the record only after the last one.
 */
#include "document/saved_audio.h"

#include <string_view>

#include "json/json.h"
#include "json/json_members.h"
#include "json/json_reader.h"

namespace brindlet {
namespace {

// A loop start or end: null for none, or a number of seconds.
bool readSeconds(JsonReader& r, std::optional<double>& out) {
  out.reset();
  if (r.peek() == JsonReader::Kind::null) return r.readNull();
  double s = 0;
  if (!r.readNumber(s)) return false;
  out = s;
  return true;
}

// NaN fails this comparison too, so it is refused like a negative number.
bool validSeconds(const std::optional<double>& seconds) { return !seconds || *seconds >= 0; }

}  // namespace

bool isValidSavedAudio(const SavedAudio& audio) {
  return !audio.path.empty() && validSeconds(audio.loopStart) && validSeconds(audio.loopEnd);
}

std::optional<SavedAudio> readSavedAudioJson(JsonReader& r) {
  if (!r.beginObject()) return std::nullopt;
  SavedAudio audio;
  // A missing member leaves its flag false and the record is refused, while a loop end given as
  // null counts as read.
  bool path = false, loopStart = false, loopEnd = false, speed = false;
  std::string_view name;
  while (r.nextMember(name)) {
    if (name == "path") {
      std::string_view p;
      path = r.readString(p);
      audio.path.assign(p);
    } else if (name == "loopStart") {
      loopStart = readSeconds(r, audio.loopStart);
    } else if (name == "loopEnd") {
      loopEnd = readSeconds(r, audio.loopEnd);
    } else if (name == "speed") {
      speed = r.readNumber(audio.speed);
    } else {
      r.skipValue();
    }
  }
  if (!(path && loopStart && loopEnd && speed) || !isValidSavedAudio(audio)) return std::nullopt;
  return audio;
}

void writeSavedAudioJson(JsonWriter& w, const SavedAudio& audio) {
  w.beginObject();
  writeMember(w, "path", audio.path);
  // Both loop keys are written even without a loop, because the reader refuses a record that lacks
  // either.
  w.key("loopStart");
  writeValueOrNull(w, audio.loopStart);
  w.key("loopEnd");
  writeValueOrNull(w, audio.loopEnd);
  writeMember(w, "speed", audio.speed);
  w.endObject();
}

}  // namespace brindlet
