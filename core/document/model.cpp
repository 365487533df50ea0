/*
 * Supplies the fixed name tables and small helpers of the document model, and makes new documents.
 */
#include "document/model.h"

#include "document/presets.h"

namespace brindlet {

const std::vector<std::string> techniqueNames = {
    "accent",  "bend",     "dead", "ghost", "harmonic", "legato",
    "letRing", "palmMute", "pop",  "slap",  "slide",    "vibrato",
};

const std::array<const char*, 15> keyNames = {"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                              "G",  "D",  "A",  "E",  "B",  "F#", "C#"};

const char* endingName(Ending e) { return e == Ending::first ? "first" : "last"; }

const char* instrumentName(Instrument i) { return i == Instrument::bass ? "bass" : "guitar"; }

// Entries compare member by member, so without this an entry with emptied marks would differ from
// one that never had any.
void tidyMarks(TabEntry& entry) {
  if (entry.marks && entry.marks->empty()) entry.marks.reset();
}

TabDocument newDocument(std::optional<TuningRecord> tuning) {
  TabDocument doc;
  TabTrack track;
  // The dereference has no check: the id bass-eadg must stay in the preset table.
  track.tuning = tuning ? std::move(*tuning) : *presetTuning("bass-eadg");
  track.name = track.tuning.instrument == Instrument::bass ? "Bass" : "Guitar";
  doc.tracks.push_back(std::move(track));
  return doc;
}

}  // namespace brindlet
