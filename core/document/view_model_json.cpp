#include "document/view_model_json.h"

#include "json/json_members.h"

namespace brindlet {

void writeBeatRefJson(JsonWriter& w, const BeatRef& ref) {
  w.beginObject();
  writeMember(w, "bar", ref.bar);
  w.key("beat");
  writeValueOrNull(w, ref.beat);
  w.endObject();
}

void writeViewModelJson(JsonWriter& w, const ScoreViewModel& model) {
  w.beginObject();
  writeMember(w, "tex", model.tex);
  w.key("lineBreaks");
  w.beginArray();
  for (const int bar : model.lineBreaks) w.value(bar);
  w.endArray();
  w.key("beats");
  w.beginArray();
  for (const BeatRef& ref : model.beats) writeBeatRefJson(w, ref);
  w.endArray();
  w.key("fingers");
  w.beginArray();
  for (const FingerMark& f : model.fingers) {
    w.beginObject();
    w.key("ref");
    writeBeatRefJson(w, f.ref);
    writeMember(w, "string", f.string);
    writeOptional(w, "lf", f.lf);
    writeOptional(w, "rf", f.rf);
    w.endObject();
  }
  w.endArray();
  w.key("fingerStack");
  w.beginObject();
  writeMember(w, "above", model.fingerStack.above);
  writeMember(w, "below", model.fingerStack.below);
  w.endObject();
  w.endObject();
}

}  // namespace brindlet
