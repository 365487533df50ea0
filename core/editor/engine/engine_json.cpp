#include "editor/engine/engine_json.h"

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

}  // namespace brindlet
