// The document tree as JSON, member by member in the records' declared order.
#pragma once

#include <string>

#include "document/model.h"
#include "json/json.h"
#include "util/expected.h"

namespace brindlet {

void writeDocumentJson(JsonWriter& w, const TabDocument& doc);
void writeTuningJson(JsonWriter& w, const TuningRecord& tuning);
void writeEntryJson(JsonWriter& w, const TabEntry& entry);
void writeMarksJson(JsonWriter& w, const BarMarks& marks);
void writeSectionJson(JsonWriter& w, const SectionMark& section);
// A time signature as the pair [beats, value].
void writeTimeSignatureJson(JsonWriter& w, const TimeSignature& ts);

// The two-space indented JSON text of a document (no trailing line feed).
std::string documentJsonText(const TabDocument& doc);

// Reads a document tree, checking every member's type and the value ranges
// of the model (note values, string indices within the tuning, frets 0 to 24,
// sorted unique notes and techniques, mark ranges). The failure text names
// the first member that is wrong, for diagnostics only.
Expected<TabDocument> readDocumentJson(const Json& doc);
Expected<TuningRecord> readTuningJson(const Json& tuning);
Expected<TabEntry> readEntryJson(const Json& entry, int stringCount);
Expected<SectionMark> readSectionJson(const Json& section);

}  // namespace brindlet
