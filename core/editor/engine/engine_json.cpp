#include "editor/engine/engine_json.h"

#include <cmath>
#include <limits>

#include "document/doc_json.h"
#include "editor/keys/keymap_json.h"

namespace brindlet {
namespace {

template <class T>
void optionalValue(JsonWriter& w, const std::optional<T>& v) {
  if (v) {
    w.value(*v);
  } else {
    w.null();
  }
}

// A whole number held within the range of an int (the engine judges the rest).
bool readWhole(const Json& v, std::optional<int>& out) {
  if (!v.isNumber() || !std::isfinite(v.asNumber()) || std::trunc(v.asNumber()) != v.asNumber()) return false;
  constexpr double lowest = std::numeric_limits<int>::min();
  constexpr double highest = std::numeric_limits<int>::max();
  out = static_cast<int>(std::fmin(std::fmax(v.asNumber(), lowest), highest));
  return true;
}

bool readSwitch(const Json& v, std::optional<bool>& out) {
  if (!v.isBool()) return false;
  out = v.asBool();
  return true;
}

}  // namespace

void writeSelectionJson(JsonWriter& w, const std::optional<EntryRange>& selection) {
  if (!selection) {
    w.null();
    return;
  }
  w.beginArray();
  w.value(selection->from);
  w.value(selection->to);
  w.endArray();
}

void writeStatusJson(JsonWriter& w, const StatusRecord& s) {
  w.beginObject();
  w.key("duration");
  w.value(s.duration);
  w.key("upperOctave");
  w.value(s.upperOctave);
  w.key("triplet");
  w.value(s.triplet);
  w.key("tuplet");
  optionalValue(w, s.tuplet);
  w.key("palmMute");
  w.value(s.palmMute);
  w.key("letRing");
  w.value(s.letRing);
  w.key("insertMode");
  w.value(s.insertMode);
  w.key("stackPending");
  w.value(s.stackPending);
  w.key("field");
  if (s.field) {
    w.beginObject();
    w.key("kind");
    w.value(s.field->kind);
    w.key("text");
    w.value(s.field->text);
    w.endObject();
  } else {
    w.null();
  }
  w.key("selection");
  writeSelectionJson(w, s.selection);
  w.key("metronome");
  w.value(s.metronome);
  w.key("countIn");
  w.value(s.countIn);
  w.key("pendingSection");
  optionalValue(w, s.pendingSection);
  w.key("dirty");
  w.value(s.dirty);
  w.endObject();
}

void writeEffectJson(JsonWriter& w, const Effect& e) {
  const EffectTypeRow& row = effectTypeRow(e.type);
  w.beginObject();
  w.key("type");
  w.value(row.name);
  switch (e.type) {
    case EffectType::togglePlay:
      w.key(row.data);
      w.value(e.fromEntry);
      break;
    case EffectType::save:
      w.key(row.data);
      w.value(e.as);
      break;
    case EffectType::audioPlay:
      w.key(row.data);
      w.value(e.from);
      break;
    case EffectType::audioSeek:
      w.key(row.data);
      w.value(e.to);
      break;
    default:
      break;
  }
  w.endObject();
}

void writeEffectsJson(JsonWriter& w, const std::vector<Effect>& effects) {
  w.beginArray();
  for (const Effect& e : effects) writeEffectJson(w, e);
  w.endArray();
}

void writeAudioStateJson(JsonWriter& w, const std::optional<AudioState>& audio) {
  if (!audio) {
    w.null();
    return;
  }
  w.beginObject();
  w.key("path");
  w.value(audio->path);
  w.key("duration");
  w.value(audio->duration);
  w.key("loopStart");
  optionalValue(w, audio->loopStart);
  w.key("loopEnd");
  optionalValue(w, audio->loopEnd);
  w.key("speed");
  w.value(audio->speed);
  w.endObject();
}

void writeNoticesJson(JsonWriter& w, const std::vector<std::string>& notices) {
  w.beginArray();
  for (const std::string& n : notices) w.value(n);
  w.endArray();
}

Expected<EditorOptions> readEditorOptionsJson(const Json& value) {
  if (!value.isObject()) return Failure{"engine options: not an object"};
  EditorOptions options;
  if (const Json* platform = value.find("platform"); platform != nullptr && !platform->isNull()) {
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
      state.tuplet = size;
    } else if (name == "dirty") {
      read = readSwitch(v, state.dirty);
    }
    if (!read) {
      const bool whole = name == "cursor" || name == "duration" || name == "tuplet";
      return Failure{name + (whole ? ": not a whole number" : ": not true or false")};
    }
  }
  return state;
}

}  // namespace brindlet
