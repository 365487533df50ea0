/*
 * Streams a computed layout, or a list of repeat spans, into a JsonWriter that the caller owns.
 * Each function writes one complete value, so the caller can place it after a key of a larger
 * object. Nothing is computed here: members are copied out in the order of the calls.
 */
#include "document/layout_json.h"

#include "document/doc_json.h"
#include "json/json_members.h"

namespace brindlet {

void writeLayoutJson(JsonWriter& w, const TrackLayout& layout) {
  w.beginObject();
  w.key("bars");
  // The callback writes one element per call and must close the object it opens, or the elements
  // after it would nest inside.
  writeArray(w, layout.bars, [](JsonWriter& w, const LayoutBar& b) {
    w.beginObject();
    writeMember(w, "index", b.index);
    writeMember(w, "capacity", b.capacity);
    w.key("timeSignature");
    writeTimeSignatureJson(w, b.timeSignature);
    writeMember(w, "keySignature", b.keySignature);
    writeMember(w, "tempo", b.tempo);
    writeMember(w, "repeatStart", b.repeatStart);
    writeMember(w, "repeatEnd", b.repeatEnd);
    writeMember(w, "isPickup", b.isPickup);
    writeMember(w, "lineBreak", b.lineBreak);
    writeMember(w, "firstEntry", b.firstEntry);
    writeOptional(w, "section", b.section, writeSectionJson);
    // Enums go out by name rather than by number, so reordering the enumerators leaves the output
    // unchanged.
    writeOptional(w, "ending", b.ending, [](JsonWriter& w, Ending e) { w.value(endingName(e)); });
    writeOptional(w, "simile", b.simile, [](JsonWriter& w, Simile s) { w.value(simileName(s)); });
    w.endObject();
  });
  w.key("pieces");
  writeArray(w, layout.pieces, [](JsonWriter& w, const LayoutPiece& p) {
    w.beginObject();
    writeMember(w, "entry", p.entry);
    writeMember(w, "bar", p.bar);
    writeMember(w, "duration", p.duration);
    writeMember(w, "dotted", p.dotted);
    writeMember(w, "carried", p.carried);
    w.endObject();
  });
  // Plain ints need no element callback, unlike the two arrays of records above.
  w.key("entryBar");
  writeArray(w, layout.entryBar);
  w.endObject();
}

void writeRepeatsJson(JsonWriter& w, const std::vector<RepeatSpan>& repeats) {
  writeArray(w, repeats, [](JsonWriter& w, const RepeatSpan& r) {
    w.beginObject();
    writeMember(w, "start", r.start);
    writeMember(w, "end", r.end);
    writeMember(w, "count", r.count);
    w.endObject();
  });
}

}  // namespace brindlet
