#include "document/layout_json.h"

#include "document/doc_json.h"

namespace brindlet {

void writeLayoutJson(JsonWriter& w, const TrackLayout& layout) {
  w.beginObject();
  w.key("bars");
  w.beginArray();
  for (const LayoutBar& b : layout.bars) {
    w.beginObject();
    w.key("index");
    w.value(b.index);
    w.key("capacity");
    w.value(b.capacity);
    w.key("timeSignature");
    w.beginArray();
    w.value(b.timeSignature.beats);
    w.value(b.timeSignature.value);
    w.endArray();
    w.key("keySignature");
    w.value(b.keySignature);
    w.key("tempo");
    w.value(b.tempo);
    w.key("repeatStart");
    w.value(b.repeatStart);
    w.key("repeatEnd");
    w.value(b.repeatEnd);
    w.key("isPickup");
    w.value(b.isPickup);
    w.key("lineBreak");
    w.value(b.lineBreak);
    w.key("firstEntry");
    w.value(b.firstEntry);
    if (b.section) {
      w.key("section");
      writeSectionJson(w, *b.section);
    }
    if (b.ending) {
      w.key("ending");
      w.value(endingName(*b.ending));
    }
    if (b.simile) {
      w.key("simile");
      w.value(simileName(*b.simile));
    }
    w.endObject();
  }
  w.endArray();
  w.key("pieces");
  w.beginArray();
  for (const LayoutPiece& p : layout.pieces) {
    w.beginObject();
    w.key("entry");
    w.value(p.entry);
    w.key("bar");
    w.value(p.bar);
    w.key("duration");
    w.value(p.duration);
    w.key("dotted");
    w.value(p.dotted);
    w.key("carried");
    w.value(p.carried);
    w.endObject();
  }
  w.endArray();
  w.key("entryBar");
  w.beginArray();
  for (int bar : layout.entryBar) w.value(bar);
  w.endArray();
  w.endObject();
}

void writeRepeatsJson(JsonWriter& w, const std::vector<RepeatSpan>& repeats) {
  w.beginArray();
  for (const RepeatSpan& r : repeats) {
    w.beginObject();
    w.key("start");
    w.value(r.start);
    w.key("end");
    w.value(r.end);
    w.key("count");
    w.value(r.count);
    w.endObject();
  }
  w.endArray();
}

}  // namespace brindlet
