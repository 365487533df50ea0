/*
 * Translates between the engine's records and the page's JSON. The writers put a status, effects,
 * song state or notices into a JsonWriter the caller owns, nesting one another where a record
 * holds another. The readers go the other way and stop at the first bad member, answering a
 * Failure whose text names the problem. They check JSON types and the platform name, while ranges
 * such as the valid note values are left to restoreEditing.
 */
#include "editor/engine/engine_json.h"

#include <cmath>
#include <limits>

#include "document/doc_json.h"
#include "editor/keys/keymap_json.h"
#include "json/json_members.h"

namespace brindlet {
namespace {

// A whole number held within the range of an int (the engine judges the rest).
bool readWhole(const Json& v, std::optional<int>& out) {
  // Infinity equals its own truncation, so without the finite test it would pass and be clamped to
  // a limit. 4.0 is accepted, 4.5 is not.
  if (!v.isNumber() || !std::isfinite(v.asNumber()) || std::trunc(v.asNumber()) != v.asNumber()) return false;
  constexpr double lowest = std::numeric_limits<int>::min();
  constexpr double highest = std::numeric_limits<int>::max();
  // Clamping comes before the cast because converting a double outside the int range is undefined.
  // 3000000000 becomes 2147483647, which the engine then refuses as a duration or holds to the
  // entry count as a cursor.
  out = static_cast<int>(std::fmin(std::fmax(v.asNumber(), lowest), highest));
  return true;
}

// Takes JSON true and false alone; 0, 1 and null are refused and leave the output as it was.
bool readSwitch(const Json& v, std::optional<bool>& out) {
  if (!v.isBool()) return false;
  out = v.asBool();
  return true;
}

}  // namespace

void writeSelectionJson(JsonWriter& w, const std::optional<EntryRange>& selection) {
  writeValueOrNull(w, selection, [](JsonWriter& w, const EntryRange& range) {
    w.beginArray();
    w.value(range.from);
    w.value(range.to);
    w.endArray();
  });
}

// Optional members are written as null instead of being left out, so the page finds the same keys
// in every status.
void writeStatusJson(JsonWriter& w, const StatusRecord& s) {
  w.beginObject();
  writeMember(w, "duration", s.duration);
  writeMember(w, "upperOctave", s.upperOctave);
  writeMember(w, "triplet", s.triplet);
  w.key("tuplet");
  writeValueOrNull(w, s.tuplet);
  writeMember(w, "palmMute", s.palmMute);
  writeMember(w, "letRing", s.letRing);
  writeMember(w, "insertMode", s.insertMode);
  writeMember(w, "stackPending", s.stackPending);
  w.key("field");
  writeValueOrNull(w, s.field, [](JsonWriter& w, const FieldStatus& field) {
    w.beginObject();
    writeMember(w, "kind", field.kind);
    writeMember(w, "text", field.text);
    w.endObject();
  });
  w.key("selection");
  writeSelectionJson(w, s.selection);
  writeMember(w, "metronome", s.metronome);
  writeMember(w, "countIn", s.countIn);
  w.key("pendingSection");
  writeValueOrNull(w, s.pendingSection);
  writeMember(w, "dirty", s.dirty);
  w.endObject();
}

// The table row supplies both the type's name and the key of its data, while the switch picks the
// field that holds the value. The two must agree: row.data is null for a type without data, so
// such a type must stay in the default case, and a new type with data needs a case of its own or
// its value is not written.
void writeEffectJson(JsonWriter& w, const Effect& e) {
  const EffectTypeRow& row = effectTypeRow(e.type);
  w.beginObject();
  writeMember(w, "type", row.name);
  switch (e.type) {
    case EffectType::togglePlay:
      writeMember(w, row.data, e.fromEntry);
      break;
    case EffectType::save:
      writeMember(w, row.data, e.as);
      break;
    case EffectType::audioPlay:
      writeMember(w, row.data, e.from);
      break;
    case EffectType::audioSeek:
      writeMember(w, row.data, e.to);
      break;
    default:
      break;
  }
  w.endObject();
}

void writeEffectsJson(JsonWriter& w, const std::vector<Effect>& effects) {
  writeArray(w, effects, writeEffectJson);
}

void writeAudioStateJson(JsonWriter& w, const std::optional<AudioState>& audio) {
  writeValueOrNull(w, audio, [](JsonWriter& w, const AudioState& a) {
    w.beginObject();
    writeMember(w, "path", a.path);
    writeMember(w, "duration", a.duration);
    w.key("loopStart");
    writeValueOrNull(w, a.loopStart);
    w.key("loopEnd");
    writeValueOrNull(w, a.loopEnd);
    writeMember(w, "speed", a.speed);
    w.endObject();
  });
}

void writeNoticesJson(JsonWriter& w, const std::vector<std::string>& notices) { writeArray(w, notices); }

Expected<EditorOptions> readEditorOptionsJson(const Json& value) {
  if (!value.isObject()) return Failure{"engine options: not an object"};
  EditorOptions options;
  if (const Json* platform = value.find("platform"); platform != nullptr && !platform->isNull()) {
    // A platform that is not a string becomes the empty text and so meets the same refusal as an
    // unknown name.
    const std::string name = platform->isString() ? platform->asString() : "";
    if (name != "mac" && name != "windows" && name != "linux") {
      return Failure{"engine options: platform is \"mac\", \"windows\" or \"linux\""};
    }
    options.platform = name;
  }
  if (const Json* overrides = value.find("modifierOverrides"); overrides != nullptr && !overrides->isNull()) {
    options.modifierOverrides = readStringModifiersJson(*overrides);
  }
  if (const Json* doc = value.find("doc"); doc != nullptr && !doc->isNull()) {
    Expected<TabDocument> read = readDocumentJson(*doc);
    if (!read) return Failure{"document: " + read.error()};
    options.doc = std::move(*read);
  }
  return options;
}

Expected<EditingState> readEditingStateJson(const Json& value) {
  if (!value.isObject()) return Failure{"editing state: not an object"};
  EditingState state;
  // Walks the members that are present, so an unknown name is skipped without an error. A null is
  // refused for every known member except tuplet.
  for (const auto& [name, v] : value.asObject()) {
    bool read = true;
    if (name == "cursor") {
      read = readWhole(v, state.cursor);
    } else if (name == "duration") {
      read = readWhole(v, state.duration);
    } else if (name == "metronome") {
      read = readSwitch(v, state.metronome);
    } else if (name == "countIn") {
      read = readSwitch(v, state.countIn);
    } else if (name == "triplet") {
      read = readSwitch(v, state.triplet);
    } else if (name == "tuplet") {
      std::optional<int> size;
      read = v.isNull() || readWhole(v, size);
      // Assigning the inner optional always fills the outer one: null gives "end the tuplet mode",
      // while a missing member leaves the outer one empty and the mode alone.
      state.tuplet = size;
    } else if (name == "dirty") {
      read = readSwitch(v, state.dirty);
    }
    if (!read) {
      // The expected type follows from the name: a cursor given as the text "3" answers "cursor:
      // not a whole number".
      const bool whole = name == "cursor" || name == "duration" || name == "tuplet";
      return Failure{name + (whole ? ": not a whole number" : ": not true or false")};
    }
  }
  return state;
}

}  // namespace brindlet
