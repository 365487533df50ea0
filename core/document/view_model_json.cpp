/*
 * Writes the view model to a JSON writer as one object, each key just before its value. The beat
 * writer serves both the beats array and the finger marks, so a reference has the same shape in
 * both.
 */
#include "document/view_model_json.h"

#include "json/json_members.h"

namespace brindlet {

void writeBeatRefJson(JsonWriter& w, const BeatRef& ref) {
  w.beginObject();
  writeMember(w, "bar", ref.bar);
  w.key("beat");
  // The key is already written, so a value must follow even without a beat.
  writeValueOrNull(w, ref.beat);
  w.endObject();
}

void writeViewModelJson(JsonWriter& w, const ScoreViewModel& model) {
  w.beginObject();
  writeMember(w, "tex", model.tex);
  w.key("lineBreaks");
  writeArray(w, model.lineBreaks);
  w.key("beats");
  writeArray(w, model.beats, writeBeatRefJson);
  w.key("fingers");
  writeArray(w, model.fingers, [](JsonWriter& w, const FingerMark& f) {
    w.beginObject();
    w.key("ref");
    writeBeatRefJson(w, f.ref);
    writeMember(w, "string", f.string);
    writeOptional(w, "lf", f.lf);
    writeOptional(w, "rf", f.rf);
    w.endObject();
  });
  w.key("fingerStack");
  w.beginObject();
  writeMember(w, "above", model.fingerStack.above);
  writeMember(w, "below", model.fingerStack.below);
  w.endObject();
  w.endObject();
}

}  // namespace brindlet
