#include "document/score_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "document/rhythm.h"
#include "document/tex_effects.h"
#include "json/ecma.h"
#include "util/ascii.h"

namespace brindlet {

namespace {

constexpr int kBassProgram = 33;    // electric bass, fingers (General MIDI, from 0)
constexpr int kGuitarProgram = 27;  // clean electric guitar

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The bars line, written some ten pieces per beat. Each piece is an inline
// store at a cursor into room taken ahead in the string, which gets its
// length when the writer is done: appending to the string piece by piece
// checks its short-string form on every character and, in the WebAssembly
// build, calls into the library for each.
class TexOut {
 public:
  TexOut(std::string& text, std::size_t expected) : text_(text) {
    const std::size_t used = text_.size();
    text_.resize(used + expected);
    at_ = text_.data() + used;
    end_ = text_.data() + text_.size();
  }
  TexOut(const TexOut&) = delete;
  TexOut& operator=(const TexOut&) = delete;
  ~TexOut() { text_.resize(static_cast<std::size_t>(at_ - text_.data())); }

  [[gnu::always_inline]] TexOut& operator+=(char c) {
    room(1);
    *at_++ = c;
    return *this;
  }
  TexOut& operator+=(std::string_view piece) {
    room(piece.size());
    std::memcpy(at_, piece.data(), piece.size());
    at_ += piece.size();
    return *this;
  }
  // A literal's length is known here, so its copy is a few stores.
  template <std::size_t N>
  [[gnu::always_inline]] TexOut& operator+=(const char (&literal)[N]) {
    room(N - 1);
    std::memcpy(at_, literal, N - 1);
    at_ += N - 1;
    return *this;
  }
  // In decimal, as every integer of the score text; nearly all are frets,
  // strings and note values below 100.
  [[gnu::always_inline]] void integer(int value) {
    if (value < 0 || value >= 100) {
      anyInteger(value);
      return;
    }
    room(2);
    if (value >= 10) *at_++ = static_cast<char>('0' + value / 10);
    *at_++ = static_cast<char>('0' + value % 10);
  }

 private:
  [[gnu::always_inline]] void room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) grow(n);
  }
  void grow(std::size_t n) {
    const auto used = static_cast<std::size_t>(at_ - text_.data());
    text_.resize(std::max(2 * text_.size(), used + n + 256));
    at_ = text_.data() + used;
    end_ = text_.data() + text_.size();
  }
  void anyInteger(int value) {
    char digits[12];
    const std::to_chars_result done = std::to_chars(digits, digits + sizeof digits, value);
    *this += std::string_view(digits, static_cast<std::size_t>(done.ptr - digits));
  }

  std::string& text_;
  char* at_ = nullptr;
  char* end_ = nullptr;
};

// Items inside one bar, joined by single spaces.
class Items {
 public:
  explicit Items(TexOut& out) : out_(out) {}
  TexOut& next() {
    if (count_++ > 0) out_ += ' ';
    return out_;
  }
  int count() const { return count_; }

 private:
  TexOut& out_;
  int count_ = 0;
};

bool holds(const std::vector<std::string>& tech, std::string_view name) {
  return std::find(tech.begin(), tech.end(), name) != tech.end();
}

// Answers the first repeat, in list order, that holds the bar; the list is in
// the order of the spans' ends. Only spans without a start sign of their own
// (start 0) can hold a bar that lies before the start of the first span ending
// at or after it, so one search and one jump find it.
class EndingFinder {
 public:
  explicit EndingFinder(const std::vector<RepeatSpan>& repeats) : repeats_(repeats) {
    nextFromZero_.assign(repeats.size() + 1, repeats.size());
    for (std::size_t i = repeats.size(); i-- > 0;) {
      nextFromZero_[i] = repeats[i].start == 0 ? i : nextFromZero_[i + 1];
    }
  }

  std::vector<int> numbers(const LayoutBar& bar) const {
    std::vector<int> out;
    if (!bar.ending) return out;
    const std::size_t j = firstEndingAtOrAfter(bar.index);
    if (*bar.ending == Ending::first) {
      std::size_t k = j;
      if (k < repeats_.size() && repeats_[k].start > bar.index) k = nextFromZero_[k];
      if (k >= repeats_.size()) return out;
      for (int n = 1; n < repeats_[k].count; ++n) out.push_back(n);
    } else if (j > 0) {
      out.push_back(repeats_[j - 1].count);
    }
    return out;
  }

 private:
  std::size_t firstEndingAtOrAfter(int bar) const {
    const auto it = std::lower_bound(repeats_.begin(), repeats_.end(), bar,
                                     [](const RepeatSpan& r, int b) { return r.end < b; });
    return static_cast<std::size_t>(it - repeats_.begin());
  }

  const std::vector<RepeatSpan>& repeats_;
  std::vector<std::size_t> nextFromZero_;
};

void appendTimeSignature(TexOut& out, const TimeSignature& ts) {
  out += "\\ts(";
  out.integer(ts.beats);
  out += ' ';
  out.integer(ts.value);
  out += ')';
}

void appendSimile(TexOut& out, Simile s) {
  out += "\\simile ";
  for (const char* c = simileName(s); *c != '\0'; ++c) {
    out += lowerAscii(*c);
  }
}

// Effects inside one "{…}" after a beat or a note: the brace opens with the
// first effect written, effects are joined by single spaces, and nothing is
// written without one. Written straight into the line, without a text of
// their own, since there is one per beat and note.
class Braces {
 public:
  explicit Braces(TexOut& out) : out_(out) {}
  TexOut& next() {
    out_ += open_ ? ' ' : '{';
    open_ = true;
    return out_;
  }
  void close() {
    if (open_) out_ += '}';
  }

 private:
  TexOut& out_;
  bool open_ = false;
};

class BodyWriter {
 public:
  BodyWriter(const TabTrack& track, const TrackLayout& layout, TexBody& out)
      : track_(track), layout_(layout), out_(out), repeats_(repeatsOf(layout.bars)), endings_(repeats_) {}

  void write() {
    // About what a one-note beat with a finger takes.
    TexOut text(out_.bars, layout_.pieces.size() * 12 + layout_.bars.size() * 4);
    const std::size_t entryCount = layout_.entryBar.size();
    out_.beats.resize(entryCount);
    for (std::size_t i = 0; i < entryCount; ++i) out_.beats[i].bar = layout_.entryBar[i];
    std::size_t piece = 0;
    // Pieces come in entry order: walk the entries alongside them.
    EntryList::const_iterator entry = track_.entries.begin();
    int at = 0;
    for (const LayoutBar& bar : layout_.bars) {
      if (bar.index > 0) text += " | ";
      Items items(text);
      meta(bar, items);
      int beat = 0;
      for (; piece < layout_.pieces.size() && layout_.pieces[piece].bar == bar.index; ++piece) {
        const LayoutPiece& p = layout_.pieces[piece];
        for (; at < p.entry; ++at) ++entry;
        BeatRef& ref = out_.beats[static_cast<std::size_t>(p.entry)];
        if (!ref.beat) ref.beat = beat;
        ++beat;
        this->beat(p, *entry, bar.keySignature, items.next());
      }
      if (beat == 0 && !bar.simile) items.next() += "r.1";
    }
  }

 private:
  void meta(const LayoutBar& bar, Items& items) {
    const LayoutBar* prev = bar.index > 0 ? &layout_.bars[static_cast<std::size_t>(bar.index) - 1] : nullptr;
    const std::size_t nextIndex = static_cast<std::size_t>(bar.index) + 1;
    const LayoutBar* next = nextIndex < layout_.bars.size() ? &layout_.bars[nextIndex] : nullptr;
    if (bar.section) items.next() += "\\section " + texQuote(bar.section->label);
    if (prev == nullptr || !(prev->timeSignature == bar.timeSignature)) {
      appendTimeSignature(items.next(), bar.timeSignature);
    }
    if (prev == nullptr || prev->keySignature != bar.keySignature) {
      TexOut& s = items.next();
      s += "\\ks ";
      s += keyNameOf(bar.keySignature);
    }
    if (prev == nullptr) {
      items.next() += track_.tuning.instrument == Instrument::bass ? "\\clef F4" : "\\clef G2";
    }
    if (prev != nullptr && prev->tempo != bar.tempo) {
      TexOut& s = items.next();
      s += "\\tempo ";
      s.integer(bar.tempo);
    }
    if (bar.isPickup) items.next() += "\\ac";
    if (next != nullptr && next->section) items.next() += "\\db";
    if (bar.repeatStart) items.next() += "\\ro";
    if (bar.repeatEnd > 0) {
      TexOut& s = items.next();
      s += "\\rc ";
      s.integer(bar.repeatEnd);
    }
    if (bar.ending) {
      const std::vector<int> numbers = endings_.numbers(bar);
      if (!numbers.empty()) {
        TexOut& s = items.next();
        s += "\\ae (";
        for (std::size_t i = 0; i < numbers.size(); ++i) {
          if (i > 0) s += ' ';
          s.integer(numbers[i]);
        }
        s += ')';
      }
    }
    if (bar.simile) appendSimile(items.next(), *bar.simile);
  }

  void beat(const LayoutPiece& p, const TabEntry& e, int keySignature, TexOut& out) {
    if (e.notes.empty()) {
      out += 'r';
    } else {
      if (e.notes.size() > 1) out += '(';
      // Notes are kept sorted by string, lowest first.
      for (std::size_t i = 0; i < e.notes.size(); ++i) {
        if (i > 0) out += ' ';
        note(e.notes[i], p.carried, keySignature, out);
      }
      if (e.notes.size() > 1) out += ')';
    }
    out += '.';
    out.integer(p.duration);
    Braces effects(out);
    if (p.dotted) effects.next() += 'd';
    if (const std::optional<int> size = tupletOf(e)) {
      TexOut& s = effects.next();
      s += "tu ";
      s.integer(*size);
    }
    if (!p.carried) {
      for (const TexEffect& be : texBeatEffects) {
        const bool any = std::any_of(e.notes.begin(), e.notes.end(),
                                     [&](const TabNote& n) { return holds(n.tech, be.technique); });
        if (any) effects.next() += be.text;
      }
    }
    effects.close();
  }

  void note(const TabNote& n, bool carried, int keySignature, TexOut& out) {
    const auto considered = [&](const std::string& t) { return !carried || isSustainTechnique(t); };
    const bool dead = std::any_of(n.tech.begin(), n.tech.end(),
                                  [&](const std::string& t) { return t == "dead" && considered(t); });
    if (n.tied || carried) {
      out += '-';
    } else if (dead) {
      out += 'x';
    } else {
      out.integer(n.fret);
    }
    out += '.';
    out.integer(static_cast<int>(track_.tuning.strings.size()) - n.string);
    Braces effects(out);
    for (const std::string& t : n.tech) {
      if (!considered(t)) continue;
      if (t == "bend") {
        std::string bend = "b (0 ";
        appendNumber(bend, n.bend.value_or(4));
        bend += ')';
        effects.next() += bend;
      } else if (const std::string_view text = texNoteEffect(t); !text.empty()) {
        effects.next() += text;
      }
    }
    if (!carried) {
      if (n.respell) {
        const int pitch = soundingPitch(track_.tuning, track_.capo, n.string, n.fret);
        effects.next() +=
            defaultSpelling(keySignature, pitch) == Spelling::sharp ? "acc forceFlat" : "acc forceSharp";
      }
      if (n.lf) {
        TexOut& s = effects.next();
        s += "lf ";
        s.integer(*n.lf + 1);
      }
      if (n.rf) {
        if (const int finger = texPluckNumber(*n.rf); finger > 0) {
          TexOut& s = effects.next();
          s += "rf ";
          s.integer(finger);
        }
      }
    }
    effects.close();
  }

  const TabTrack& track_;
  const TrackLayout& layout_;
  TexBody& out_;
  std::vector<RepeatSpan> repeats_;
  EndingFinder endings_;
};

}  // namespace

std::string_view keyNameOf(int keySignature) {
  const int k = std::clamp(keySignature, -7, 7);
  return keyNames[static_cast<std::size_t>(k + 7)];
}

std::string texQuote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (const char c : text) out += (c == '"' || c == '\\') ? '\'' : c;
  out += '"';
  return out;
}

std::string texPitchName(int pitch) {
  static const char* const kNames[12] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};
  const int pc = ((pitch % 12) + 12) % 12;
  return std::string(kNames[pc]) + std::to_string(floorDiv(pitch, 12) - 1);
}

int soundingPitch(const TuningRecord& tuning, int capo, int string, int fret) {
  const bool known = string >= 0 && static_cast<std::size_t>(string) < tuning.strings.size();
  const int base = known ? tuning.strings[static_cast<std::size_t>(string)].pitch : 0;
  return base + capo + fret;
}

bool isBlackKey(int pitch) {
  const int pc = ((pitch % 12) + 12) % 12;
  return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

const char* spellingName(Spelling s) { return s == Spelling::flat ? "flat" : "sharp"; }

Spelling defaultSpelling(int keySignature, int /*pitch*/) {
  return keySignature < 0 ? Spelling::flat : Spelling::sharp;
}

std::vector<int> endingNumbers(const std::vector<LayoutBar>& bars, const std::vector<RepeatSpan>& repeats,
                               int bar) {
  if (bar < 0 || static_cast<std::size_t>(bar) >= bars.size()) return {};
  return EndingFinder(repeats).numbers(bars[static_cast<std::size_t>(bar)]);
}

TexBody texBody(const TabDocument& doc, std::size_t track) {
  return texBody(doc, layoutBars(doc, track), track);
}

TexBody texBody(const TabDocument& doc, const TrackLayout& layout, std::size_t track) {
  TexBody out;
  if (track >= doc.tracks.size()) {
    // The layout of a missing track is its one empty bar.
    TabTrack none;
    BodyWriter(none, layout, out).write();
    return out;
  }
  BodyWriter(doc.tracks[track], layout, out).write();
  return out;
}

std::string texHeader(const TabDocument& doc, std::size_t track) {
  if (track >= doc.tracks.size()) return {};
  const TabTrack& t = doc.tracks[track];
  std::string out = "\\tempo ";
  appendInteger(out, doc.tempo);
  out += "\n\\track " + texQuote(t.name) + '\n';
  out += "\\instrument ";
  appendInteger(out, t.tuning.instrument == Instrument::bass ? kBassProgram : kGuitarProgram);
  out += "\n\\tuning(";
  for (std::size_t i = t.tuning.strings.size(); i-- > 0;) {
    out += texPitchName(t.tuning.strings[i].pitch);
    if (i > 0) out += ' ';
  }
  out += ")\n";
  if (t.capo > 0) {
    out += "\\capo ";
    appendInteger(out, t.capo);
    out += '\n';
  }
  out += "\\staff{score tabs}\n";
  return out;
}

std::string writeAlphaTex(const TabDocument& doc, std::size_t track) {
  if (track >= doc.tracks.size()) return {};
  std::string out = texHeader(doc, track);
  out += texBody(doc, track).bars;
  out += '\n';
  return out;
}

}  // namespace brindlet
