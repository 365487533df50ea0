/*
 * Turns the document model into JSON and back. The writers are nested functions, one per model
 * type, which put out what the model holds without checking it. Reading goes through a Reader,
 * which walks the parsed JSON from the outside in, checks types, ranges and order, and stops at
 * the first failure. The public read functions each make a fresh Reader and a fresh result, and
 * return either the whole result or the recorded reason. Names and value ranges stand on both
 * sides, so a change to a writer needs its match in the Reader.
 */
#include "document/doc_json.h"

#include <algorithm>
#include <cmath>

#include "document/rhythm.h"
#include "json/ecma.h"
#include "json/json_members.h"

namespace brindlet {

// ---------------------------------------------------------------------------
// Writing

void writeTimeSignatureJson(JsonWriter& w, const TimeSignature& ts) {
  // A bare pair, beats first: 6/8 is written as [6, 8], and Reader::timeSignature relies on that
  // order.
  w.beginArray();
  w.value(ts.beats);
  w.value(ts.value);
  w.endArray();
}

namespace {

void writeNote(JsonWriter& w, const TabNote& n) {
  w.beginObject();
  writeMember(w, "string", n.string);
  writeMember(w, "fret", n.fret);
  // The list is written even when it is empty, because the reader rejects a note without one.
  w.key("tech");
  writeArray(w, n.tech);
  writeFlag(w, "tied", n.tied);
  writeFlag(w, "respell", n.respell);
  writeOptional(w, "bend", n.bend);
  writeOptional(w, "lf", n.lf);
  writeOptional(w, "rf", n.rf);
  w.endObject();
}

// Shared by section marks and bar changes, which both carry these three optional values at their
// own top level; Reader::values is the counterpart.
void writeValues(JsonWriter& w, const std::optional<TimeSignature>& ts, const std::optional<int>& key,
                 const std::optional<int>& tempo) {
  writeOptional(w, "timeSignature", ts, writeTimeSignatureJson);
  writeOptional(w, "keySignature", key);
  writeOptional(w, "tempo", tempo);
}

void writeChange(JsonWriter& w, const BarChange& c) {
  w.beginObject();
  writeValues(w, c.timeSignature, c.keySignature, c.tempo);
  w.endObject();
}

// The reader accepts only "first" and "last", so a further ending needs a branch in Reader::marks
// as well.
void writeEnding(JsonWriter& w, Ending e) { w.value(endingName(e)); }

}  // namespace

void writeSectionJson(JsonWriter& w, const SectionMark& s) {
  w.beginObject();
  writeMember(w, "label", s.label);
  writeMember(w, "newLine", s.newLine);
  writeValues(w, s.timeSignature, s.keySignature, s.tempo);
  w.endObject();
}

void writeMarksJson(JsonWriter& w, const BarMarks& m) {
  w.beginObject();
  writeOptional(w, "section", m.section, writeSectionJson);
  writeOptional(w, "change", m.change, writeChange);
  writeFlag(w, "repeatStart", m.repeatStart);
  writeOptional(w, "repeatEnd", m.repeatEnd);
  writeOptional(w, "ending", m.ending, writeEnding);
  w.endObject();
}

// Notes and duration are required when an entry is read back; the other members may be absent.
void writeEntryJson(JsonWriter& w, const TabEntry& e) {
  w.beginObject();
  w.key("notes");
  writeArray(w, e.notes, writeNote);
  writeMember(w, "duration", e.duration);
  writeFlag(w, "dotted", e.dotted);
  writeFlag(w, "triplet", e.triplet);
  writeOptional(w, "tuplet", e.tuplet);
  writeOptional(w, "barRepeat", e.barRepeat);
  writeOptional(w, "marks", e.marks, writeMarksJson);
  w.endObject();
}

void writeTuningJson(JsonWriter& w, const TuningRecord& t) {
  w.beginObject();
  writeMember(w, "id", t.id);
  writeMember(w, "name", t.name);
  // The reader knows only "bass" and "guitar", so the names given here have to stay those two.
  writeMember(w, "instrument", instrumentName(t.instrument));
  writeMember(w, "family", t.family);
  w.key("strings");
  writeArray(w, t.strings, [](JsonWriter& w, const TuningString& s) {
    w.beginObject();
    writeMember(w, "slot", s.slot);
    writeMember(w, "pitch", s.pitch);
    w.endObject();
  });
  w.endObject();
}

void writeDocumentJson(JsonWriter& w, const TabDocument& doc) {
  w.beginObject();
  writeMember(w, "version", doc.version);
  w.key("timeSignature");
  writeTimeSignatureJson(w, doc.timeSignature);
  writeMember(w, "keySignature", doc.keySignature);
  writeMember(w, "tempo", doc.tempo);
  // Left optional because a document without a pickup value differs from one whose pickup is 0;
  // the reader keeps the two apart.
  writeOptional(w, "pickupTicks", doc.pickupTicks);
  w.key("tracks");
  writeArray(w, doc.tracks, [](JsonWriter& w, const TabTrack& track) {
    w.beginObject();
    writeMember(w, "name", track.name);
    w.key("tuning");
    writeTuningJson(w, track.tuning);
    writeMember(w, "capo", track.capo);
    w.key("entries");
    writeArray(w, track.entries, writeEntryJson);
    w.endObject();
  });
  w.endObject();
}

std::string documentJsonText(const TabDocument& doc) {
  std::string out;
  JsonWriter w(out, 2);
  writeDocumentJson(w, doc);
  return out;
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// Each method returns false once something is wrong, and callers pass that straight up. Results go
// into `out` as they are read and lists are appended to, so `out` should be a fresh object and is
// to be discarded after a failure. The error is never cleared, so one Reader serves one read.
class Reader {
 public:
  bool fail(const std::string& what) {
    // The first reason wins, since it is the innermost one; outer methods may call fail again on
    // the way up without hiding it.
    if (error_.empty()) error_ = what;
    return false;
  }
  const std::string& error() const { return error_; }

  // Reads a required whole number between lo and hi, both included. A null pointer counts as a
  // wrong type, so callers can pass the result of find directly. `out` is untouched on failure.
  bool integer(const Json* v, const char* name, long long lo, long long hi, long long& out) {
    if (v == nullptr || !v->isNumber()) return fail(std::string(name) + " is not a number");
    const double d = v->asNumber();
    // The range is tested on the double before the cast, because casting a value that does not fit
    // is undefined. 120.0 passes as 120, while 120.5 is reported as out of range.
    if (!std::isfinite(d) || d != std::floor(d) || d < static_cast<double>(lo) ||
        d > static_cast<double>(hi)) {
      return fail(std::string(name) + " is out of range");
    }
    out = static_cast<long long>(d);
    return true;
  }

  // The type of `out` selects between the two overloads. The narrowing below cannot lose anything,
  // since the bounds are ints themselves.
  bool integer(const Json* v, const char* name, int lo, int hi, int& out) {
    long long n = 0;
    if (!integer(v, name, static_cast<long long>(lo), static_cast<long long>(hi), n)) return false;
    out = static_cast<int>(n);
    return true;
  }

  // The wide bounds only bring the number into an int; the list decides. `out` is already written
  // when the list refuses it: a duration of 3 leaves 3 there and returns false.
  bool oneOf(const Json* v, const char* name, std::initializer_list<int> allowed, int& out) {
    if (!integer(v, name, -1000000, 1000000, out)) return false;
    if (std::find(allowed.begin(), allowed.end(), out) == allowed.end()) {
      return fail(std::string(name) + " is out of range");
    }
    return true;
  }

  // An optional flag: absent or false is unset, true is set.
  bool flag(const Json& o, const char* name, bool& out) {
    const Json* v = o.find(name);
    // `out` keeps what the caller had in it, so an absent flag means the model's default.
    if (v == nullptr) return true;
    if (!v->isBool()) return fail(std::string(name) + " is not a boolean");
    out = v->asBool();
    return true;
  }

  bool text(const Json* v, const char* name, std::string& out) {
    if (v == nullptr || !v->isString()) return fail(std::string(name) + " is not a text");
    out = v->asString();
    return true;
  }

  bool timeSignature(const Json* v, TimeSignature& out) {
    if (v == nullptr || !v->isArray() || v->size() != 2) {
      return fail("timeSignature is not a pair");
    }
    // Both elements exist, as the size was checked above. The lower number must be a power of two
    // up to 32: [6, 8] passes and [6, 7] fails.
    return integer(&(*v)[0], "timeSignature beats", 1, 32, out.beats) &&
           oneOf(&(*v)[1], "timeSignature value", {1, 2, 4, 8, 16, 32}, out.value);
  }

  // Absent members leave their optionals as they were. Each value is read into a local first, so
  // an optional is set only after its value has passed.
  bool values(const Json& o, std::optional<TimeSignature>& ts, std::optional<int>& key,
              std::optional<int>& tempo) {
    if (const Json* v = o.find("timeSignature")) {
      TimeSignature t;
      if (!timeSignature(v, t)) return false;
      ts = t;
    }
    if (const Json* v = o.find("keySignature")) {
      int k = 0;
      if (!integer(v, "keySignature", -7, 7, k)) return false;
      key = k;
    }
    if (const Json* v = o.find("tempo")) {
      int t = 0;
      if (!integer(v, "tempo", 20, 400, t)) return false;
      tempo = t;
    }
    return true;
  }

  bool section(const Json& o, SectionMark& out) {
    if (!o.isObject()) return fail("section is not an object");
    if (!text(o.find("label"), "label", out.label)) return false;
    // Stray space is refused, not trimmed away: " A" fails where "A" passes, so a stored label
    // always equals its trimmed form.
    if (out.label.empty() || trimEcma(out.label) != out.label) return fail("label is not trimmed text");
    // Unlike the flags, this one is required, and leaving it out is an error.
    const Json* newLine = o.find("newLine");
    if (newLine == nullptr || !newLine->isBool()) return fail("newLine is not a boolean");
    out.newLine = newLine->asBool();
    return values(o, out.timeSignature, out.keySignature, out.tempo);
  }

  bool marks(const Json& o, BarMarks& out) {
    if (!o.isObject()) return fail("marks is not an object");
    if (const Json* v = o.find("section")) {
      SectionMark s;
      if (!section(*v, s)) return false;
      out.section = std::move(s);
    }
    if (const Json* v = o.find("change")) {
      if (!v->isObject()) return fail("change is not an object");
      BarChange c;
      if (!values(*v, c.timeSignature, c.keySignature, c.tempo)) return false;
      // A change that sets nothing is dropped, so `{}` reads the same as no change and later code
      // finds a value only where something changes.
      if (!c.empty()) out.change = c;
    }
    if (!flag(o, "repeatStart", out.repeatStart)) return false;
    if (const Json* v = o.find("repeatEnd")) {
      int n = 0;
      if (!integer(v, "repeatEnd", 2, 99, n)) return false;
      out.repeatEnd = n;
    }
    if (const Json* v = o.find("ending")) {
      if (!v->isString()) return fail("ending is not a text");
      if (v->asString() == "first") {
        out.ending = Ending::first;
      } else if (v->asString() == "last") {
        out.ending = Ending::last;
      } else {
        return fail("ending is out of range");
      }
    }
    return true;
  }

  bool note(const Json& o, int stringCount, TabNote& out) {
    if (!o.isObject()) return fail("note is not an object");
    // The upper bound comes from the track's tuning: with 4 strings, 0 to 3 are accepted. An
    // accepted note therefore names a string that exists.
    if (!integer(o.find("string"), "string", 0, stringCount - 1, out.string)) return false;
    if (!integer(o.find("fret"), "fret", 0, 24, out.fret)) return false;
    const Json* tech = o.find("tech");
    if (tech == nullptr || !tech->isArray()) return fail("tech is not a list");
    for (const Json& t : tech->asArray()) {
      if (!t.isString()) return fail("tech holds something other than a name");
      if (std::find(techniqueNames.begin(), techniqueNames.end(), t.asString()) == techniqueNames.end()) {
        return fail("unknown technique " + t.asString());
      }
      // Comparing strictly with the last accepted name enforces rising order and rules out
      // duplicates in one test, because an equal name is not less.
      if (!out.tech.empty() && !(out.tech.back() < t.asString())) {
        return fail("techniques are not sorted and unique");
      }
      out.tech.push_back(t.asString());
    }
    if (!flag(o, "tied", out.tied) || !flag(o, "respell", out.respell)) return false;
    if (const Json* v = o.find("bend")) {
      int b = 0;
      if (!oneOf(v, "bend", {1, 2, 6, 8}, b)) return false;
      out.bend = b;
    }
    if (const Json* v = o.find("lf")) {
      int f = 0;
      if (!integer(v, "lf", 1, 4, f)) return false;
      out.lf = f;
    }
    if (const Json* v = o.find("rf")) {
      std::string f;
      if (!text(v, "rf", f)) return false;
      if (f != "p" && f != "i" && f != "m" && f != "a" && f != "c") return fail("rf is out of range");
      out.rf = f;
    }
    return true;
  }

  // Reads one entry against the number of strings in its tuning. The limits that span several
  // members are tested once those members have been read.
  bool entry(const Json& o, int stringCount, TabEntry& out) {
    if (!o.isObject()) return fail("entry is not an object");
    const Json* notes = o.find("notes");
    if (notes == nullptr || !notes->isArray()) return fail("notes is not a list");
    for (const Json& n : notes->asArray()) {
      TabNote note;
      // `this->` is needed because the local variable hides the method of the same name.
      if (!this->note(n, stringCount, note)) return false;
      // Strings must strictly rise: 0 then 2 passes, while 2 then 2 or 2 then 0 fails. This also
      // limits a chord to one note per string.
      if (!out.notes.empty() && out.notes.back().string >= note.string) {
        return fail("notes are not sorted by string, one per string");
      }
      out.notes.push_back(std::move(note));
    }
    if (!oneOf(o.find("duration"), "duration", {1, 2, 4, 8, 16, 32}, out.duration)) return false;
    if (!flag(o, "dotted", out.dotted) || !flag(o, "triplet", out.triplet)) return false;
    if (const Json* v = o.find("tuplet")) {
      int t = 0;
      if (!oneOf(v, "tuplet", {5, 6, 7}, t)) return false;
      out.tuplet = t;
    }
    if (const Json* v = o.find("barRepeat")) {
      int b = 0;
      if (!oneOf(v, "barRepeat", {1, 2}, b)) return false;
      out.barRepeat = b;
    }
    // A bar-repeat sign stands for whole bars, so it must have an empty note list, duration 1 and
    // no dot, triplet or tuplet. The test comes after all of these are read, whatever their order
    // in the text.
    if (out.barRepeat &&
        (!out.notes.empty() || out.duration != 1 || out.dotted || out.triplet || out.tuplet)) {
      return fail("a bar-repeat sign holds notes or a length of its own");
    }
    if (const Json* v = o.find("marks")) {
      BarMarks m;
      if (!marks(*v, m)) return false;
      // Marks that hold nothing are dropped, so an entry with `"marks": {}` equals one without
      // marks. This includes marks whose only content was an empty change.
      if (!m.empty()) out.marks = std::move(m);
    }
    return true;
  }

  bool tuning(const Json& o, TuningRecord& out) {
    if (!o.isObject()) return fail("tuning is not an object");
    if (!text(o.find("id"), "id", out.id) || !text(o.find("name"), "name", out.name)) return false;
    std::string instrument;
    if (!text(o.find("instrument"), "instrument", instrument)) return false;
    if (instrument == "bass") {
      out.instrument = Instrument::bass;
    } else if (instrument == "guitar") {
      out.instrument = Instrument::guitar;
    } else {
      return fail("instrument is out of range");
    }
    if (!text(o.find("family"), "family", out.family)) return false;
    const Json* strings = o.find("strings");
    // The size test comes first, so a short list is refused before any string is read.
    if (strings == nullptr || !strings->isArray() || strings->size() < 4) {
      return fail("a tuning needs at least 4 strings");
    }
    for (const Json& s : strings->asArray()) {
      if (!s.isObject()) return fail("string is not an object");
      TuningString ts;
      if (!text(s.find("slot"), "slot", ts.slot)) return false;
      if (!integer(s.find("pitch"), "pitch", -1000, 1000, ts.pitch)) return false;
      out.strings.push_back(std::move(ts));
    }
    return true;
  }

  bool document(const Json& o, TabDocument& out) {
    if (!o.isObject()) return fail("doc is not an object");
    // The version may be absent, which leaves the model's default. It stays a double and is not
    // held to whole numbers or a range.
    if (const Json* v = o.find("version")) {
      if (!v->isNumber()) return fail("version is not a number");
      out.version = v->asNumber();
    }
    if (!timeSignature(o.find("timeSignature"), out.timeSignature)) return false;
    if (!integer(o.find("keySignature"), "keySignature", -7, 7, out.keySignature)) return false;
    if (!integer(o.find("tempo"), "tempo", 20, 400, out.tempo)) return false;
    // Cleared first so that an absent member means no pickup, whatever a new document starts with.
    out.pickupTicks.reset();
    if (const Json* v = o.find("pickupTicks")) {
      long long p = 0;
      // The upper bound, 2 to the 40th or 1,099,511,627,776, does not fit a 32-bit int, hence the
      // long long variable and overload.
      if (!integer(v, "pickupTicks", 0LL, 1LL << 40, p)) return false;
      out.pickupTicks = p;
    }
    const Json* tracks = o.find("tracks");
    if (tracks == nullptr || !tracks->isArray() || tracks->size() == 0) {
      return fail("a document needs at least one track");
    }
    for (const Json& t : tracks->asArray()) {
      if (!t.isObject()) return fail("track is not an object");
      TabTrack track;
      if (!text(t.find("name"), "name", track.name)) return false;
      const Json* tuningJson = t.find("tuning");
      // The text given here shows only when the tuning is absent. If tuning() itself failed, for
      // example on 3 strings, its own reason is already recorded and stays.
      if (tuningJson == nullptr || !tuning(*tuningJson, track.tuning)) return fail("tuning is missing");
      if (!integer(t.find("capo"), "capo", 0, 23, track.capo)) return false;
      const Json* entries = t.find("entries");
      if (entries == nullptr || !entries->isArray()) return fail("entries is not a list");
      std::vector<TabEntry> list;
      list.reserve(entries->size());
      // The tuning has to be read before the entries, since its string count bounds the string
      // number of each note.
      const int stringCount = static_cast<int>(track.tuning.strings.size());
      for (const Json& e : entries->asArray()) {
        TabEntry entry;
        if (!this->entry(e, stringCount, entry)) return false;
        list.push_back(std::move(entry));
      }
      // The entries are gathered in a plain vector and handed over in one step, so the track's
      // list never holds part of a failed read.
      track.entries.assign(std::move(list));
      out.tracks.push_back(std::move(track));
    }
    return true;
  }

 private:
  std::string error_;
};

}  // namespace

// The partly filled document is dropped on failure; the caller gets only the first reason.
Expected<TabDocument> readDocumentJson(const Json& doc) {
  Reader r;
  TabDocument out;
  if (!r.document(doc, out)) return Failure{r.error()};
  return out;
}

Expected<TuningRecord> readTuningJson(const Json& tuning) {
  Reader r;
  TuningRecord out;
  if (!r.tuning(tuning, out)) return Failure{r.error()};
  return out;
}

// A lone entry carries no tuning, so the caller supplies the string count. With 0 the allowed
// range is empty and any entry with a note fails, while one without notes can still pass.
Expected<TabEntry> readEntryJson(const Json& entry, int stringCount) {
  Reader r;
  TabEntry out;
  if (!r.entry(entry, stringCount, out)) return Failure{r.error()};
  return out;
}

// Applies the same checks as a section inside a document, including the trimmed label and the
// required newLine.
Expected<SectionMark> readSectionJson(const Json& section) {
  Reader r;
  SectionMark out;
  if (!r.section(section, out)) return Failure{r.error()};
  return out;
}

}  // namespace brindlet
