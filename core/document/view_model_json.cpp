#include "document/view_model_json.h"

namespace brindlet {

void writeBeatRefJson(JsonWriter& w, const BeatRef& ref) {
  w.beginObject();
  w.key("bar");
  w.value(ref.bar);
  w.key("beat");
  if (ref.beat) {
    w.value(*ref.beat);
  } else {
    w.null();
  }
  w.endObject();
}

void writeViewModelJson(JsonWriter& w, const ScoreViewModel& model) {
  w.beginObject();
  w.key("tex");
  w.value(model.tex);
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
    w.key("string");
    w.value(f.string);
    if (f.lf) {
      w.key("lf");
      w.value(*f.lf);
    }
    if (f.rf) {
      w.key("rf");
      w.value(*f.rf);
    }
    w.endObject();
  }
  w.endArray();
  w.key("fingerStack");
  w.beginObject();
  w.key("above");
  w.value(model.fingerStack.above);
  w.key("below");
  w.value(model.fingerStack.below);
  w.endObject();
  w.endObject();
}

}  // namespace brindlet
