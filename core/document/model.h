// The tab document: a plain tree of records. Optional members are absent when
// not set: flags that are only ever true are plain bools (false = absent), the
// other optional members are std::optional.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/persistent_list.h"

namespace brindlet {

// Ticks: a whole note is 13440.
using Ticks = std::int64_t;

struct TimeSignature {
  int beats = 4;
  int value = 4;
  friend bool operator==(const TimeSignature&, const TimeSignature&) = default;
};

struct SectionMark {
  std::string label;
  bool newLine = true;
  std::optional<TimeSignature> timeSignature;
  std::optional<int> keySignature;
  std::optional<int> tempo;
  friend bool operator==(const SectionMark&, const SectionMark&) = default;
};

struct BarChange {
  std::optional<TimeSignature> timeSignature;
  std::optional<int> keySignature;
  std::optional<int> tempo;
  bool empty() const { return !timeSignature && !keySignature && !tempo; }
  friend bool operator==(const BarChange&, const BarChange&) = default;
};

enum class Ending { first, last };
const char* endingName(Ending e);

struct BarMarks {
  std::optional<SectionMark> section;
  std::optional<BarChange> change;
  bool repeatStart = false;
  std::optional<int> repeatEnd;
  std::optional<Ending> ending;
  bool empty() const { return !section && !change && !repeatStart && !repeatEnd && !ending; }
  friend bool operator==(const BarMarks&, const BarMarks&) = default;
};

struct TabNote {
  int string = 0;
  int fret = 0;
  // Technique names, unique, sorted in code-unit order.
  std::vector<std::string> tech;
  bool tied = false;
  bool respell = false;
  std::optional<int> bend;
  std::optional<int> lf;
  std::optional<std::string> rf;
  friend bool operator==(const TabNote&, const TabNote&) = default;
};

// The major keys by fifths, Cb to C#: key signature k has the name at k + 7.
extern const std::array<const char*, 15> keyNames;

// The twelve technique names in their stored (sorted) order.
extern const std::vector<std::string> techniqueNames;

struct TabEntry {
  // Sorted by string, at most one note per string; empty for a rest or a
  // bar-repeat sign.
  std::vector<TabNote> notes;
  int duration = 4;
  bool dotted = false;
  bool triplet = false;
  std::optional<int> tuplet;
  std::optional<int> barRepeat;
  std::optional<BarMarks> marks;
  friend bool operator==(const TabEntry&, const TabEntry&) = default;
};

using EntryList = PersistentList<TabEntry>;

enum class Instrument { bass, guitar };
const char* instrumentName(Instrument i);

struct TuningString {
  std::string slot;
  int pitch = 0;
  friend bool operator==(const TuningString&, const TuningString&) = default;
};

struct TuningRecord {
  std::string id;
  std::string name;
  Instrument instrument = Instrument::bass;
  std::string family;
  // Lowest string first.
  std::vector<TuningString> strings;
  friend bool operator==(const TuningRecord&, const TuningRecord&) = default;
};

struct TabTrack {
  std::string name;
  TuningRecord tuning;
  int capo = 0;
  EntryList entries;
  friend bool operator==(const TabTrack&, const TabTrack&) = default;
};

struct TabDocument {
  // Always 1 in documents this program makes; kept as read from a file.
  double version = 1;
  TimeSignature timeSignature;
  int keySignature = 0;
  int tempo = 120;
  // Absent only in a file of the current format that did not store it.
  std::optional<Ticks> pickupTicks = 0;
  std::vector<TabTrack> tracks;
  friend bool operator==(const TabDocument&, const TabDocument&) = default;
};

// The pickup length with an absent member read as 0.
inline Ticks pickupOf(const TabDocument& doc) { return doc.pickupTicks.value_or(0); }

// Deletes `marks` when nothing is left in it.
void tidyMarks(TabEntry& entry);

// A new document with one empty track. Without a tuning the track gets a
// fresh copy of the preset `bass-eadg`; a given record is taken as it is.
TabDocument newDocument(std::optional<TuningRecord> tuning = std::nullopt);

}  // namespace brindlet
