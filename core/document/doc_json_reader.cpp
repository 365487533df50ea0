/*
 * Turns JSON text into the document model in one pass, checking types and ranges as each value
 * arrives. Each record method loops over its members, hands each to a smaller read, and joins the
 * pass flags at the end, so the order of members does not matter. Two checks need values from
 * elsewhere and are put off: the highest string index travels up from the notes to the track,
 * which knows its tuning, and the pickup is only noted until takePickup is told how ticks were
 * counted. A failure lower down turns into a plain false further up, while reading goes on to the
 * end of the value.
 */
#include "document/doc_json_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "json/ecma.h"

namespace brindlet {

namespace {

// Every read below takes one whole value, whatever it meets, and answers
// whether it passed; a record answers only after its last member, since a
// later duplicate replaces an earlier value, good or bad. So the calls are
// never skipped: `ok = read(...) && ok`.
class DocumentTextReader {
 public:
  explicit DocumentTextReader(JsonReader& r) : r_(r) {}

  // Reads a double and accepts it only as an integer within [lo, hi], so 4.0 passes and 4.5 does
  // not. The range is tested before the cast because converting an out-of-range double to an
  // integer is undefined. `out` keeps its old value on failure.
  bool whole(long long lo, long long hi, long long& out) {
    double d = 0;
    if (!r_.readNumber(d)) return false;
    if (!std::isfinite(d) || d != std::floor(d) || d < static_cast<double>(lo) ||
        d > static_cast<double>(hi)) {
      return false;
    }
    out = static_cast<long long>(d);
    return true;
  }

  // The bounds are ints, so the narrowing cast after the wide read cannot lose anything.
  bool whole(int lo, int hi, int& out) {
    long long n = 0;
    if (!whole(static_cast<long long>(lo), static_cast<long long>(hi), n)) return false;
    out = static_cast<int>(n);
    return true;
  }

  // `out` is written before the list is searched: a duration of 3 is stored and still answers
  // false. Callers must go by the answer, not by the value left behind.
  bool oneOf(std::initializer_list<int> allowed, int& out) {
    return whole(INT_MIN, INT_MAX, out) && std::find(allowed.begin(), allowed.end(), out) != allowed.end();
  }

  // An optional member: reset, then set when its value passes.
  template <class Read>
  bool optionalInt(std::optional<int>& out, Read read) {
    // Clearing first matters for a repeated member: a good value followed by a bad one must not
    // leave the good one standing. The local `n` keeps a rejected number out of the optional.
    out.reset();
    int n = 0;
    if (!read(n)) return false;
    out = n;
    return true;
  }

  bool text(std::string& out) {
    std::string_view s;
    if (!r_.readString(s)) return false;
    out.assign(s);
    return true;
  }

  // Takes exactly two elements. Further ones are skipped but still counted, so [6, 8] passes while
  // [4] ends with a count of 1 and [4, 4, 1] with 3, and both fail.
  bool timeSignature(TimeSignature& out) {
    if (!r_.beginArray()) return false;
    bool ok = true;
    int count = 0;
    while (r_.nextElement()) {
      if (count == 0) {
        ok = whole(1, 32, out.beats) && ok;
      } else if (count == 1) {
        ok = oneOf({1, 2, 4, 8, 16, 32}, out.value) && ok;
      } else {
        r_.skipValue();
      }
      ++count;
    }
    return ok && count == 2;
  }

  // The optional time signature, key and tempo of a section or a change.
  struct Values {
    // These refer to the caller's own record, so `value` fills a section or a change in place. The
    // flags start as true because a member that never appears is no failure.
    std::optional<TimeSignature>& timeSignature;
    std::optional<int>& keySignature;
    std::optional<int>& tempo;
    bool ok[3] = {true, true, true};
  };

  // Reads the member when it is one of the three values.
  bool value(std::string_view name, Values& v) {
    // The answer says whether the name was one of the three, not whether its value passed; that
    // goes into `v.ok`. On false nothing has been read yet, so the caller must read or skip the
    // value itself.
    if (name == "timeSignature") {
      v.timeSignature.reset();
      // Read into a local, so that a pair with one good and one bad half never reaches the record.
      TimeSignature ts;
      v.ok[0] = timeSignature(ts);
      if (v.ok[0]) v.timeSignature = ts;
    } else if (name == "keySignature") {
      v.ok[1] = optionalInt(v.keySignature, [&](int& n) { return whole(-7, 7, n); });
    } else if (name == "tempo") {
      v.ok[2] = optionalInt(v.tempo, [&](int& n) { return whole(20, 400, n); });
    } else {
      return false;
    }
    return true;
  }

  bool section(SectionMark& out) {
    if (!r_.beginObject()) return false;
    // These two start as false and are therefore required, while the three values stay optional.
    bool label = false, newLine = false;
    Values v{out.timeSignature, out.keySignature, out.tempo};
    std::string_view name;
    while (r_.nextMember(name)) {
      if (name == "label") {
        // A label must hold something and have no white space at either end: "Verse" passes, "
        // Verse" and "" fail. It is refused rather than trimmed.
        label = text(out.label) && !out.label.empty() && trimEcma(out.label) == out.label;
      } else if (name == "newLine") {
        newLine = r_.readBool(out.newLine);
      } else if (!value(name, v)) {
        r_.skipValue();
      }
    }
    return label && newLine && v.ok[0] && v.ok[1] && v.ok[2];
  }

  // Nothing is required here, so {} passes with all three values absent; `marks` decides what
  // becomes of such a change.
  bool change(BarChange& out) {
    if (!r_.beginObject()) return false;
    Values v{out.timeSignature, out.keySignature, out.tempo};
    std::string_view name;
    while (r_.nextMember(name)) {
      if (!value(name, v)) r_.skipValue();
    }
    return v.ok[0] && v.ok[1] && v.ok[2];
  }

  bool ending(std::optional<Ending>& out) {
    out.reset();
    std::string_view s;
    if (!r_.readString(s)) return false;
    if (s == "first") {
      out = Ending::first;
    } else if (s == "last") {
      out = Ending::last;
    } else {
      return false;
    }
    return true;
  }

  bool marks(BarMarks& out) {
    if (!r_.beginObject()) return false;
    // Every mark is optional, hence all flags start as true and only a member that is present and
    // bad can turn one false.
    bool section = true, change = true, repeatStart = true, repeatEnd = true, ending = true;
    std::string_view name;
    while (r_.nextMember(name)) {
      if (name == "section") {
        // The section is cleared and rebuilt from a fresh local, so a repeated member inherits
        // nothing from the earlier one.
        out.section.reset();
        SectionMark s;
        section = this->section(s);
        if (section) out.section = std::move(s);
      } else if (name == "change") {
        out.change.reset();
        BarChange c;
        change = this->change(c);
        // An empty change is valid but is stored as absent, so a change present in the model
        // always carries something.
        if (change && !c.empty()) out.change = c;
      } else if (name == "repeatStart") {
        out.repeatStart = false;
        repeatStart = r_.readBool(out.repeatStart);
      } else if (name == "repeatEnd") {
        repeatEnd = optionalInt(out.repeatEnd, [&](int& n) { return whole(2, 99, n); });
      } else if (name == "ending") {
        ending = this->ending(out.ending);
      } else {
        r_.skipValue();
      }
    }
    return section && change && repeatStart && repeatEnd && ending;
  }

  // The names must be known and strictly ascending in byte order, which rules out duplicates as
  // well. An empty array passes.
  bool tech(std::vector<std::string>& out) {
    out.clear();
    if (!r_.beginArray()) return false;
    bool ok = true;
    while (r_.nextElement()) {
      std::string_view t;
      // The string is read before the other tests, so the element is consumed whichever of them
      // fails. The order is compared with the last accepted name.
      if (!r_.readString(t) ||
          std::find(techniqueNames.begin(), techniqueNames.end(), t) == techniqueNames.end() ||
          (!out.empty() && !(std::string_view(out.back()) < t))) {
        ok = false;
        continue;
      }
      out.emplace_back(t);
    }
    return ok;
  }

  bool rf(std::optional<std::string>& out) {
    out.reset();
    std::string_view f;
    if (!r_.readString(f)) return false;
    if (f != "p" && f != "i" && f != "m" && f != "a" && f != "c") return false;
    out = std::string(f);
    return true;
  }

  // The string index is checked against the tuning by the track, whose
  // tuning may stand after its entries.
  bool note(TabNote& out) {
    if (!r_.beginObject()) return false;
    // The string, the fret and the technique list are required, even when that list is empty; the
    // other members may be missing.
    bool string = false, fret = false, tech = false, tied = true, respell = true, bend = true, lf = true,
         rf = true;
    std::string_view name;
    while (r_.nextMember(name)) {
      if (name == "string") {
        string = whole(0, INT_MAX, out.string);
      } else if (name == "fret") {
        fret = whole(0, 24, out.fret);
      } else if (name == "tech") {
        tech = this->tech(out.tech);
      } else if (name == "tied") {
        out.tied = false;
        tied = r_.readBool(out.tied);
      } else if (name == "respell") {
        out.respell = false;
        respell = r_.readBool(out.respell);
      } else if (name == "bend") {
        bend = optionalInt(out.bend, [&](int& n) { return oneOf({1, 2, 6, 8}, n); });
      } else if (name == "lf") {
        lf = optionalInt(out.lf, [&](int& n) { return whole(1, 4, n); });
      } else if (name == "rf") {
        rf = this->rf(out.rf);
      } else {
        r_.skipValue();
      }
    }
    return string && fret && tech && tied && respell && bend && lf && rf;
  }

  // `maxString` receives the highest string index of the notes.
  bool notes(std::vector<TabNote>& out, int& maxString) {
    out.clear();
    maxString = -1;
    if (!r_.beginArray()) return false;
    bool ok = true;
    while (r_.nextElement()) {
      TabNote n;
      // Notes must stand in strictly rising string order, so two notes on one string fail. `note`
      // comes first in the condition because the element has to be read in either case.
      if (!note(n) || (!out.empty() && out.back().string >= n.string)) {
        ok = false;
        continue;
      }
      maxString = std::max(maxString, n.string);
      out.push_back(std::move(n));
    }
    return ok;
  }

  bool entry(TabEntry& out, int& maxString) {
    if (!r_.beginObject()) return false;
    bool notes = false, duration = false, dotted = true, triplet = true, tuplet = true, barRepeat = true,
         marks = true;
    // Stays at -1 for an entry without notes, which is below every valid index and so never fails
    // the track's check.
    maxString = -1;
    std::string_view name;
    while (r_.nextMember(name)) {
      if (name == "notes") {
        notes = this->notes(out.notes, maxString);
      } else if (name == "duration") {
        duration = oneOf({1, 2, 4, 8, 16, 32}, out.duration);
      } else if (name == "dotted") {
        out.dotted = false;
        dotted = r_.readBool(out.dotted);
      } else if (name == "triplet") {
        out.triplet = false;
        triplet = r_.readBool(out.triplet);
      } else if (name == "tuplet") {
        tuplet = optionalInt(out.tuplet, [&](int& n) { return oneOf({5, 6, 7}, n); });
      } else if (name == "barRepeat") {
        barRepeat = optionalInt(out.barRepeat, [&](int& n) { return oneOf({1, 2}, n); });
      } else if (name == "marks") {
        out.marks.reset();
        // Marks are built in a local and kept only when they pass and hold something; an empty
        // marks object leaves the entry without marks.
        BarMarks m;
        marks = this->marks(m);
        if (marks && !m.empty()) out.marks = std::move(m);
      } else {
        r_.skipValue();
      }
    }
    // The bar-repeat rule can only be tested after the loop, since `barRepeat` may stand before or
    // after the members it restricts. With a bar repeat of 2, no notes and duration 1 pass;
    // duration 4 fails.
    if (!(notes && duration && dotted && triplet && tuplet && barRepeat && marks)) return false;
    // A bar-repeat sign holds no notes and no length of its own.
    return !out.barRepeat ||
           (out.notes.empty() && out.duration == 1 && !out.dotted && !out.triplet && !out.tuplet);
  }

  bool entries(std::vector<TabEntry>& out, int& maxString) {
    out.clear();
    maxString = -1;
    if (!r_.beginArray()) return false;
    bool ok = true;
    while (r_.nextElement()) {
      TabEntry e;
      int highest = -1;
      if (!entry(e, highest)) {
        ok = false;
        continue;
      }
      maxString = std::max(maxString, highest);
      // After the first bad entry nothing more is stored, since the whole list is refused anyway.
      // The rest is still read to keep the reader in step.
      if (ok) out.push_back(std::move(e));
    }
    return ok;
  }

  bool tuningString(TuningString& out) {
    if (!r_.beginObject()) return false;
    bool slot = false, pitch = false;
    std::string_view name;
    while (r_.nextMember(name)) {
      if (name == "slot") {
        slot = text(out.slot);
      } else if (name == "pitch") {
        pitch = whole(-1000, 1000, out.pitch);
      } else {
        r_.skipValue();
      }
    }
    return slot && pitch;
  }

  bool strings(std::vector<TuningString>& out) {
    out.clear();
    if (!r_.beginArray()) return false;
    bool ok = true;
    while (r_.nextElement()) {
      TuningString s;
      ok = tuningString(s) && ok;
      out.push_back(std::move(s));
    }
    // A tuning needs four strings or more. Strings that failed are in the list too, but then `ok`
    // is already false.
    return ok && out.size() >= 4;
  }

  bool instrument(Instrument& out) {
    std::string_view s;
    if (!r_.readString(s)) return false;
    if (s == "bass") {
      out = Instrument::bass;
    } else if (s == "guitar") {
      out = Instrument::guitar;
    } else {
      return false;
    }
    return true;
  }

  bool tuning(TuningRecord& out) {
    if (!r_.beginObject()) return false;
    bool id = false, name = false, instrument = false, family = false, strings = false;
    std::string_view member;
    while (r_.nextMember(member)) {
      if (member == "id") {
        id = text(out.id);
      } else if (member == "name") {
        name = text(out.name);
      } else if (member == "instrument") {
        instrument = this->instrument(out.instrument);
      } else if (member == "family") {
        family = text(out.family);
      } else if (member == "strings") {
        strings = this->strings(out.strings);
      } else {
        r_.skipValue();
      }
    }
    return id && name && instrument && family && strings;
  }

  bool track(TabTrack& out) {
    if (!r_.beginObject()) return false;
    bool name = false, tuning = false, capo = false, entries = false;
    int maxString = -1;
    // Gathered in a plain vector and handed to the track in one go after all checks, so a refused
    // track keeps no entries from the text.
    std::vector<TabEntry> list;
    std::string_view member;
    while (r_.nextMember(member)) {
      if (member == "name") {
        name = text(out.name);
      } else if (member == "tuning") {
        // Starts from an empty record so that a repeated tuning does not mix with the earlier one.
        out.tuning = TuningRecord{};
        tuning = this->tuning(out.tuning);
      } else if (member == "capo") {
        capo = whole(0, 23, out.capo);
      } else if (member == "entries") {
        entries = this->entries(list, maxString);
      } else {
        r_.skipValue();
      }
    }
    // Compares the highest index with the tuning once both are known. Indices count from 0: with
    // six strings 5 passes and 6 fails, and -1 passes with any tuning.
    if (!(name && tuning && capo && entries) || maxString >= static_cast<int>(out.tuning.strings.size())) {
      return false;
    }
    out.entries.assign(std::move(list));
    return true;
  }

  bool tracks(std::vector<TabTrack>& out) {
    out.clear();
    if (!r_.beginArray()) return false;
    bool ok = true;
    while (r_.nextElement()) {
      TabTrack t;
      ok = track(t) && ok;
      if (ok) out.push_back(std::move(t));
    }
    // A document needs at least one track, so an empty array fails.
    return ok && !out.empty();
  }

  void document(DocumentReading& out) {
    out.ok = false;
    if (!r_.beginObject()) return;
    TabDocument& doc = out.doc;
    // `version` alone may be missing; the other four must be present and pass.
    bool version = true, timeSignature = false, keySignature = false, tempo = false, tracks = false;
    std::string_view name;
    while (r_.nextMember(name)) {
      if (name == "version") {
        version = r_.readNumber(doc.version);
      } else if (name == "timeSignature") {
        timeSignature = this->timeSignature(doc.timeSignature);
      } else if (name == "keySignature") {
        keySignature = whole(-7, 7, doc.keySignature);
      } else if (name == "tempo") {
        tempo = whole(20, 400, doc.tempo);
      } else if (name == "pickupTicks") {
        // The kind is taken before the value is read, because takePickup treats null, other types
        // and a missing member differently. A value that is not a number is consumed with 0 as its
        // count, and does not affect `ok`.
        out.pickupKind = r_.peek();
        if (!r_.readNumber(out.pickupNumber)) out.pickupNumber = 0;
      } else if (name == "tracks") {
        tracks = this->tracks(doc.tracks);
      } else {
        r_.skipValue();
      }
    }
    out.ok = version && timeSignature && keySignature && tempo && tracks;
  }

 private:
  JsonReader& r_;
};

// As the document's own reader checks a pickup length.
bool pickupTicksOf(double ticks, std::optional<Ticks>& out) {
  // The finite test goes first, and the upper limit of 2^40 keeps the cast below within range.
  // Zero is allowed and gives a pickup that is present with length 0.
  if (!std::isfinite(ticks) || ticks != std::floor(ticks) || ticks < 0 ||
      ticks > static_cast<double>(1LL << 40)) {
    return false;
  }
  out = static_cast<Ticks>(ticks);
  return true;
}

}  // namespace

bool DocumentReading::takePickup(std::optional<double> factor) {
  // Cleared first, so a refusal leaves no pickup behind.
  doc.pickupTicks.reset();
  if (factor) {
    if (!pickupKind || *pickupKind == JsonReader::Kind::null) return pickupTicksOf(0, doc.pickupTicks);
    if (*pickupKind != JsonReader::Kind::number) return false;
    // The check runs on the product, not on the stored count: with a factor of 35, 96 becomes 3360
    // and passes, while 0.5 becomes 17.5 and fails.
    return pickupTicksOf(pickupNumber * *factor, doc.pickupTicks);
  }
  if (!pickupKind) return true;
  // Without a factor null is refused, unlike above; only a missing member may leave the pickup
  // absent.
  return *pickupKind == JsonReader::Kind::number && pickupTicksOf(pickupNumber, doc.pickupTicks);
}

DocumentReading readDocumentText(JsonReader& r) {
  DocumentReading out;
  DocumentTextReader(r).document(out);
  return out;
}

}  // namespace brindlet
