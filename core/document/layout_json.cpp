#include "document/layout_json.h"

#include "document/doc_json.h"
#include "json/json_members.h"

namespace brindlet {

void writeLayoutJson(JsonWriter& w, const TrackLayout& layout) {
  w.beginObject();
  w.key("bars");
  w.beginArray();
  for (const LayoutBar& b : layout.bars) {
    w.beginObject();
    writeMember(w, "index", b.index);
    writeMember(w, "capacity", b.capacity);
    w.key("timeSignature");
    w.beginArray();
    w.value(b.timeSignature.beats);
    w.value(b.timeSignature.value);
    w.endArray();
    writeMember(w, "keySignature", b.keySignature);
    writeMember(w, "tempo", b.tempo);
    writeMember(w, "repeatStart", b.repeatStart);
    writeMember(w, "repeatEnd", b.repeatEnd);
    writeMember(w, "isPickup", b.isPickup);
    writeMember(w, "lineBreak", b.lineBreak);
    writeMember(w, "firstEntry", b.firstEntry);
    writeOptional(w, "section", b.section, writeSectionJson);
    writeOptional(w, "ending", b.ending, [](JsonWriter& w, Ending e) { w.value(endingName(e)); });
    writeOptional(w, "simile", b.simile, [](JsonWriter& w, Simile s) { w.value(simileName(s)); });
    w.endObject();
  }
  w.endArray();
  w.key("pieces");
  w.beginArray();
  for (const LayoutPiece& p : layout.pieces) {
    w.beginObject();
    writeMember(w, "entry", p.entry);
    writeMember(w, "bar", p.bar);
    writeMember(w, "duration", p.duration);
    writeMember(w, "dotted", p.dotted);
    writeMember(w, "carried", p.carried);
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
    writeMember(w, "start", r.start);
    writeMember(w, "end", r.end);
    writeMember(w, "count", r.count);
    w.endObject();
  }
  w.endArray();
}

}  // namespace brindlet
