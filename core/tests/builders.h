// Small builders for documents in tests.
#pragma once

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "document/edit_result.h"
#include "document/model.h"
#include "document/presets.h"

namespace brindlet {

// Readable answers in failed expectations.
inline void PrintTo(const EditResult& r, std::ostream* os) {
  *os << "{ok: " << (r.ok ? "true" : "false");
  if (r.notice) *os << ", notice: \"" << *r.notice << '"';
  if (r.at) *os << ", at: " << *r.at;
  *os << "}";
}

inline void PrintTo(Ending e, std::ostream* os) { *os << endingName(e); }

// String and fret are always printed, the rest only when set, so a dead, tied note reads {string
// 2, fret 5, dead, tied}.
inline void PrintTo(const TabNote& n, std::ostream* os) {
  *os << "{string " << n.string << ", fret " << n.fret;
  for (const std::string& t : n.tech) *os << ", " << t;
  if (n.tied) *os << ", tied";
  if (n.respell) *os << ", respell";
  if (n.bend) *os << ", bend " << *n.bend;
  if (n.lf) *os << ", lf " << *n.lf;
  if (n.rf) *os << ", rf " << *n.rf;
  *os << "}";
}

}  // namespace brindlet

namespace brindlet::test {

inline TabNote note(int string, int fret, std::vector<std::string> tech = {}) {
  TabNote n;
  n.string = string;
  n.fret = fret;
  n.tech = std::move(tech);
  return n;
}

inline TabEntry entry(int duration, std::vector<TabNote> notes = {}, bool dotted = false) {
  TabEntry e;
  e.duration = duration;
  e.notes = std::move(notes);
  e.dotted = dotted;
  return e;
}

// A one-note entry on string 0, fret 0.
inline TabEntry hit(int duration, bool dotted = false) { return entry(duration, {note(0, 0)}, dotted); }
// A rest is an entry whose note list is empty; no flag marks it.
inline TabEntry rest(int duration, bool dotted = false) { return entry(duration, {}, dotted); }

inline TabEntry triplet(int duration, bool dotted = false) {
  TabEntry e = hit(duration, dotted);
  e.triplet = true;
  return e;
}

inline TabEntry tuplet(int size, int duration) {
  TabEntry e = hit(duration);
  e.tuplet = size;
  return e;
}

// Replaces the entry's marks as a whole instead of merging them, so of two nested calls only the
// outer one's marks remain.
inline TabEntry withMarks(TabEntry e, BarMarks m) {
  e.marks = std::move(m);
  return e;
}

// Duration is 1 whatever the number of bars, so barRepeat(2) is still a single entry.
inline TabEntry barRepeat(int bars) {
  TabEntry e;
  e.duration = 1;
  e.barRepeat = bars;
  return e;
}

inline SectionMark section(std::string label, bool newLine = true) {
  SectionMark s;
  s.label = std::move(label);
  s.newLine = newLine;
  return s;
}

inline TabNote deadNote(int string, int fret) { return note(string, fret, {"dead"}); }

// Both fields are overwritten, so passing nullopt clears a value the note already had.
inline TabNote fingered(TabNote n, std::optional<int> lf, std::optional<std::string> rf) {
  n.lf = lf;
  n.rf = std::move(rf);
  return n;
}

// A note with what `set` changes in it.
inline TabNote with(TabNote n, void (*set)(TabNote&)) {
  set(n);
  // `n` is this function's own copy, so the caller's note keeps its values. `set` is a plain
  // function pointer, which a lambda with captures does not convert to.
  return n;
}

// The label must not be null, since a std::string is built from it. newLine takes the default of
// `section`, true.
inline BarMarks sectionMarks(const char* label) {
  BarMarks m;
  m.section = section(label);
  return m;
}

inline BarMarks repeatStartMarks() {
  BarMarks m;
  m.repeatStart = true;
  return m;
}

// n bars of 4/4, one whole note each.
inline std::vector<TabEntry> wholeBars(int n) {
  // n must not be negative: the cast would turn -1 into a huge count.
  return std::vector<TabEntry>(static_cast<std::size_t>(n), hit(1));
}

// A new bass document holding the given entries.
inline TabDocument docWith(std::vector<TabEntry> entries, TimeSignature ts = {4, 4}) {
  TabDocument doc = newDocument();
  // The entries go in as given; nothing here checks that they fill bars of this signature.
  doc.timeSignature = ts;
  doc.tracks[0].entries.assign(std::move(entries));
  return doc;
}

// A new document in the preset tuning holding the given entries.
inline TabDocument docOn(const char* tuningId, std::vector<TabEntry> entries) {
  // tuningId has to name an existing preset, because the result is dereferenced straight away. The
  // time signature stays the one newDocument sets.
  TabDocument doc = newDocument(*presetTuning(tuningId));
  doc.tracks[0].entries.assign(std::move(entries));
  return doc;
}

}  // namespace brindlet::test
