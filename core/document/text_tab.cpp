/*
 * Draws one track as monospaced text. TextTabWriter lays out the track, turns each bar into a
 * BarBlock of padded rows, packs the blocks into systems by width, and prints each system row by
 * row. One piece index runs through all the blocks, so bars have to be drawn in layout order. The
 * string rows of a block all end at the same width, which keeps the bar lines aligned. Repeat
 * counts are gathered up front because ending captions depend on repeats in other bars.
 */
#include "document/text_tab.h"

#include <algorithm>

#include "document/presets.h"
#include "document/score_text.h"
#include "json/ecma.h"
#include "util/ascii.h"

namespace brindlet {

namespace {

constexpr const char* kSeparator = " \xC2\xB7 ";  // " · "
// Column widths for a bar without pieces: one holding a bar-repeat sign, and one that is empty.
constexpr std::size_t kSimileWidth = 6;
constexpr std::size_t kEmptyBarWidth = 8;

struct TechLetter {
  const char* technique;
  const char* letter;
};
// The table order is the printing order: an accented, palm-muted note shows "PM,>" however its
// techniques are stored.
constexpr TechLetter kTechLetters[] = {
    {"palmMute", "PM"}, {"letRing", "LR"}, {"slap", "S"}, {"pop", "P"}, {"accent", ">"},
};

bool holds(const TabNote& n, std::string_view technique) {
  return std::find(n.tech.begin(), n.tech.end(), technique) != n.tech.end();
}

// A row of text with its width in UTF-16 code units.
struct Row {
  std::string text;
  // Has to follow every change of `text`; code that inserts into `text` directly must raise it
  // too.
  std::size_t width = 0;

  void add(std::string_view s) {
    text += s;
    width += utf16Length(s);
  }
  // Only widens: a row already at or past `to` stays as it is. The fill is one ASCII character, so
  // bytes and columns agree.
  void pad(std::size_t to, char fill) {
    if (width < to) {
      text.append(to - width, fill);
      width = to;
    }
  }
};

struct BarBlock {
  std::vector<Row> strings;  // by string index, lowest first
  Row caption, fretting, techniques, plucking;
  // Set near the end of block(); leaves out the closing bar line, which system() adds.
  std::size_t width = 0;
};

std::string timeSignatureText(const TimeSignature& ts) {
  return std::to_string(ts.beats) + "/" + std::to_string(ts.value);
}

// For a first ending, a count of 4 gives "1.-3.", and an unknown count is taken as 2, giving "1.".
// A last ending takes the count of the repeat before it, so 3 gives "3."; with no such repeat the
// text is empty and caption() drops it.
std::string endingCaption(Ending ending, int countBefore, int countAtOrAfter) {
  if (ending == Ending::last) return countBefore > 0 ? std::to_string(countBefore) + "." : std::string();
  const int count = countAtOrAfter > 0 ? countAtOrAfter : 2;
  return count == 2 ? std::string("1.") : "1.-" + std::to_string(count - 1) + ".";
}

class TextTabWriter {
 public:
  // Indexes the track without a check, so the caller must have tested it, as textTab does.
  TextTabWriter(const TabDocument& doc, std::size_t track)
      : doc_(doc), trackIndex_(track), track_(doc.tracks[track]), layout_(layoutBars(doc, track)) {
    stringCount_ = track_.tuning.strings.size();
    labels_.reserve(stringCount_);
    for (const TuningString& s : track_.tuning.strings) labels_.push_back(pitchClassName(s.pitch));
    // Strings run lowest first. When the outer two share a name, as in E A D G B E, the highest is
    // written in lower case to tell the rows apart.
    if (stringCount_ > 1 && labels_.back() == labels_.front()) labels_.back() = lowerAscii(labels_.back());
    for (const std::string& l : labels_) labelWidth_ = std::max(labelWidth_, utf16Length(l));
    endingCounts();
  }

  std::string write() {
    std::vector<BarBlock> blocks;
    blocks.reserve(layout_.bars.size());
    // Passed by reference: each block() call consumes its bar's pieces and leaves the index at the
    // next bar's first.
    std::size_t piece = 0;
    for (const LayoutBar& bar : layout_.bars) blocks.push_back(block(bar, piece));

    std::string out = textTabHeader(doc_, trackIndex_);
    out += "\n\n";
    // Pack bars into systems; each system is [first, last).
    std::vector<std::pair<std::size_t, std::size_t>> systems;
    // The left margin: the widest label plus the opening bar line.
    std::size_t running = labelWidth_ + 1;
    std::size_t first = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const std::size_t cost = blocks[i].width + 1;
      // The i > first test gives each system at least one bar, so a bar wider than the limit
      // stands on its own. With a margin of 2 and bars costing 30 columns, the total reaches 32,
      // then 62, and the third bar (92) opens a new system.
      if (i > first && (layout_.bars[i].lineBreak || running + cost > textTabWidth)) {
        systems.emplace_back(first, i);
        first = i;
        running = labelWidth_ + 1;
      }
      running += cost;
    }
    // The loop closes a system only when another begins, so the final one is closed here.
    systems.emplace_back(first, blocks.size());
    for (std::size_t s = 0; s < systems.size(); ++s) {
      if (s > 0) out += '\n';
      system(blocks, systems[s].first, systems[s].second, out);
    }
    return out;
  }

 private:
  void endingCounts() {
    const std::size_t n = layout_.bars.size();
    countBefore_.assign(n, 0);
    countAtOrAfter_.assign(n, 0);
    int last = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // Stored before the bar's own count is taken in, while the backward pass below stores after.
      // With end counts 0, 3, 0 the results are 0, 0, 3 before and 3, 3, 0 at or after.
      countBefore_[i] = last;
      if (layout_.bars[i].repeatEnd > 0) last = layout_.bars[i].repeatEnd;
    }
    int next = 0;
    for (std::size_t i = n; i-- > 0;) {
      if (layout_.bars[i].repeatEnd > 0) next = layout_.bars[i].repeatEnd;
      countAtOrAfter_[i] = next;
    }
  }

  // Appends one column of width `w` to every row of the block.
  void column(BarBlock& b, const std::vector<std::string>& cells, std::string_view fretting,
              std::string_view techniques, std::string_view plucking, std::size_t w) {
    // Strings without a cell get only dashes. `w` has to be at least the widest cell, because pad
    // never shortens a row.
    for (std::size_t s = 0; s < stringCount_; ++s) {
      const std::size_t start = b.strings[s].width;
      b.strings[s].add(cells[s]);
      b.strings[s].pad(start + w, '-');
    }
    const std::size_t base = b.fretting.width;
    b.fretting.add(fretting);
    b.fretting.pad(base + w, ' ');
    b.techniques.add(techniques);
    b.techniques.pad(base + w, ' ');
    b.plucking.add(plucking);
    b.plucking.pad(base + w, ' ');
  }

  std::string cell(std::size_t entryIndex, const TabNote& n) const {
    // A tied note is not struck again, so its cell stays empty and shows as dashes.
    if (n.tied) return {};
    std::string c;
    const std::string fret = std::to_string(n.fret);
    // Only one of these forms applies, in this order of precedence: a dead ghost note is "x".
    if (holds(n, "dead")) {
      c = "x";
    } else if (holds(n, "ghost")) {
      c = "(" + fret + ")";
    } else if (holds(n, "harmonic")) {
      c = "<" + fret + ">";
    } else {
      c = fret;
    }
    // Picks the direction of legato and slide: fret 7 going to 5 gives "7p" or "7\", going to 9
    // gives "7h" or "7/". The suffixes stack in the order below, as in "7/~".
    const bool falls = nextIsLower(entryIndex, n);
    if (holds(n, "legato")) c += falls ? "p" : "h";
    if (holds(n, "slide")) c += falls ? "\\" : "/";
    if (holds(n, "bend")) c += "b";
    if (holds(n, "vibrato")) c += "~";
    return c;
  }

  // Whether the next entry of the track has a note on the same string with a lower fret.
  bool nextIsLower(std::size_t entryIndex, const TabNote& n) const {
    // Only the entry directly after counts. At the end of the track, or when that entry has no
    // note on this string, the answer is false, so legato reads "h" and a slide "/".
    if (entryIndex + 1 >= track_.entries.size()) return false;
    for (const TabNote& m : track_.entries[entryIndex + 1].notes) {
      if (m.string == n.string) return m.fret < n.fret;
    }
    return false;
  }

  BarBlock block(const LayoutBar& bar, std::size_t& piece) {
    BarBlock b;
    // Every row opens with one blank column, which keeps the first note off the bar line.
    b.strings.assign(stringCount_, Row{"-", 1});
    b.fretting = b.techniques = b.plucking = Row{" ", 1};
    std::vector<std::string> cells(stringCount_);
    const auto clearCells = [&] {
      for (std::string& c : cells) c.clear();
    };
    bool any = false;
    for (; piece < layout_.pieces.size() && layout_.pieces[piece].bar == bar.index; ++piece) {
      any = true;
      const LayoutPiece& p = layout_.pieces[piece];
      const std::size_t ei = static_cast<std::size_t>(p.entry);
      const TabEntry& e = track_.entries[ei];
      clearCells();
      std::string fretting, techniques, plucking;
      // A carried piece continues an entry that was already drawn, so it takes up width but
      // repeats no frets, fingers or techniques.
      if (!p.carried) {
        for (const TabNote& n : e.notes) {
          if (n.string >= 0 && static_cast<std::size_t>(n.string) < stringCount_) {
            cells[static_cast<std::size_t>(n.string)] = cell(ei, n);
          }
        }
        for (auto it = e.notes.rbegin(); it != e.notes.rend(); ++it) {
          if (it->lf) fretting += std::to_string(*it->lf);
          if (it->rf) plucking += *it->rf;
        }
        for (const TechLetter& t : kTechLetters) {
          const bool used = std::any_of(e.notes.begin(), e.notes.end(),
                                        [&](const TabNote& n) { return holds(n, t.technique); });
          if (!used) continue;
          if (!techniques.empty()) techniques += ',';
          techniques += t.letter;
        }
      }
      // The widest text sets the column and the note value adds the spacing: fret 12 as a quarter
      // takes 2 + 4 = 6 columns. Cells hold only ASCII, so size() is their width.
      std::size_t w = std::max({utf16Length(fretting), utf16Length(techniques), utf16Length(plucking)});
      for (const std::string& c : cells) w = std::max(w, c.size());
      column(b, cells, fretting, techniques, plucking, w + valuePadding(p.duration));
    }
    if (!any) {
      clearCells();
      if (bar.simile && stringCount_ > 0) {
        // Rows run from the highest string down; the sign sits in the middle one.
        const std::size_t fromTop = (stringCount_ - 1) / 2;
        // Cells are stored lowest first, so the count from the top is turned round: 6 strings give
        // index 3, 4 strings give index 2.
        cells[stringCount_ - 1 - fromTop] = "--%";
      }
      column(b, cells, "", "", "", bar.simile ? kSimileWidth : kEmptyBarWidth);
    }
    // Done after the columns, so the colon lands directly behind the bar line, ahead of the
    // opening dash.
    if (bar.repeatStart) {
      for (Row& r : b.strings) {
        r.text.insert(0, 1, ':');
        ++r.width;
      }
    }
    if (bar.repeatEnd > 0) {
      for (Row& r : b.strings) r.add(":");
    }
    // Without strings there is no row to measure, so the width is the opening column plus the
    // repeat signs.
    b.width =
        b.strings.empty() ? 1 + (bar.repeatStart ? 1 : 0) + (bar.repeatEnd > 0 ? 1 : 0) : b.strings[0].width;
    for (Row* r : {&b.fretting, &b.techniques, &b.plucking}) {
      // Shifts the side rows by the column the opening colon took, so fingers and techniques stay
      // in line with their notes.
      if (bar.repeatStart) {
        r->text.insert(0, 1, ' ');
        ++r->width;
      }
      r->pad(b.width, ' ');
    }
    // Comes last because the repeat count is aligned against b.width.
    caption(bar, b);
    return b;
  }

  void caption(const LayoutBar& bar, BarBlock& b) const {
    std::vector<std::string> parts;
    if (bar.section) parts.push_back("[" + bar.section->label + "]");
    if (bar.ending) {
      const std::size_t i = static_cast<std::size_t>(bar.index);
      std::string label = endingCaption(*bar.ending, countBefore_[i], countAtOrAfter_[i]);
      if (!label.empty()) parts.push_back(std::move(label));
    }
    // The first bar has nothing to differ from; later bars show only the values that change from
    // the bar before.
    if (bar.index > 0) {
      const LayoutBar& prev = layout_.bars[static_cast<std::size_t>(bar.index) - 1];
      if (!(prev.timeSignature == bar.timeSignature)) parts.push_back(timeSignatureText(bar.timeSignature));
      if (prev.keySignature != bar.keySignature)
        parts.push_back("key " + std::string(keyNameOf(bar.keySignature)));
      if (prev.tempo != bar.tempo) parts.push_back(std::to_string(bar.tempo) + " bpm");
    }
    Row text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) text.add(" ");
      text.add(parts[i]);
    }
    // A count of 2 gets no mark. Higher ones go to the right edge when a space still fits before
    // them: in a width of 12, a 4-column caption is padded to 10 and "x3" fills the last two.
    // Otherwise the mark follows after one space.
    if (bar.repeatEnd > 2) {
      const std::string mark = "x" + std::to_string(bar.repeatEnd);
      const std::size_t markWidth = mark.size();
      if (text.width + 1 + markWidth <= b.width) {
        text.pad(b.width - markWidth, ' ');
      } else {
        text.add(" ");
      }
      text.add(mark);
    }
    text.pad(b.width, ' ');
    b.caption = std::move(text);
  }

  // A row above or below the strings: each bar's row and one space for its
  // closing bar line; printed only when it holds anything.
  void sideRow(const std::vector<BarBlock>& blocks, std::size_t first, std::size_t last, Row BarBlock::*row,
               std::string& out) const {
    std::string line(labelWidth_ + 1, ' ');
    for (std::size_t i = first; i < last; ++i) {
      line += (blocks[i].*row).text;
      line += ' ';
    }
    // Trailing spaces are cut, and a row of nothing but spaces adds no line.
    const std::size_t end = line.find_last_not_of(' ');
    if (end == std::string::npos) return;
    line.resize(end + 1);
    out += line;
    out += '\n';
  }

  void system(const std::vector<BarBlock>& blocks, std::size_t first, std::size_t last,
              std::string& out) const {
    sideRow(blocks, first, last, &BarBlock::caption, out);
    sideRow(blocks, first, last, &BarBlock::fretting, out);
    // Prints the highest string first. The decrement inside the condition lets the unsigned index
    // reach 0 without wrapping in the body.
    for (std::size_t s = stringCount_; s-- > 0;) {
      out.append(labelWidth_ - utf16Length(labels_[s]), ' ');
      out += labels_[s];
      out += '|';
      for (std::size_t i = first; i < last; ++i) {
        out += blocks[i].strings[s].text;
        // Looks at the layout rather than the system, so the double line also appears when the
        // section opens the next system.
        const bool sectionNext = i + 1 < layout_.bars.size() && layout_.bars[i + 1].section;
        out += sectionNext ? "||" : "|";
      }
      out += '\n';
    }
    sideRow(blocks, first, last, &BarBlock::techniques, out);
    sideRow(blocks, first, last, &BarBlock::plucking, out);
  }

  // This and track_ are references, so the document must outlive the writer; textTab uses it for a
  // single write().
  const TabDocument& doc_;
  std::size_t trackIndex_;
  const TabTrack& track_;
  TrackLayout layout_;
  std::size_t stringCount_ = 0;
  std::vector<std::string> labels_;
  std::size_t labelWidth_ = 0;
  std::vector<int> countBefore_, countAtOrAfter_;
};

}  // namespace

std::size_t valuePadding(int noteValue) {
  switch (noteValue) {
    case 1:
      return 8;
    case 2:
      return 6;
    case 4:
      return 4;
    case 8:
      return 3;
    case 16:
      return 2;
    default:
      return 1;
  }
}

// Finds the same counts as endingCounts by scanning outward from one bar, stopping at the first
// repeat end on each side. The bar's own repeat end belongs to the forward scan only.
std::string endingLabel(const std::vector<LayoutBar>& bars, int bar) {
  if (bar < 0 || static_cast<std::size_t>(bar) >= bars.size()) return {};
  const LayoutBar& b = bars[static_cast<std::size_t>(bar)];
  if (!b.ending) return {};
  int before = 0;
  for (int i = bar - 1; i >= 0 && before == 0; --i) before = bars[static_cast<std::size_t>(i)].repeatEnd;
  int after = 0;
  for (std::size_t i = static_cast<std::size_t>(bar); i < bars.size() && after == 0; ++i)
    after = bars[i].repeatEnd;
  return endingCaption(*b.ending, before, after);
}

std::string textTabHeader(const TabDocument& doc, std::size_t track) {
  if (track >= doc.tracks.size()) return {};
  const TabTrack& t = doc.tracks[track];
  std::string out = t.tuning.name;
  // A tuning with the id "custom" shows its name alone, without the list of pitches.
  if (t.tuning.id != "custom") {
    out += " (";
    for (std::size_t i = 0; i < t.tuning.strings.size(); ++i) {
      if (i > 0) out += ' ';
      out += pitchClassName(t.tuning.strings[i].pitch);
    }
    out += ')';
  }
  out += kSeparator + timeSignatureText(doc.timeSignature);
  out += kSeparator + std::to_string(doc.tempo) + " bpm";
  // The brackets build a std::string first; without them two character pointers would be added,
  // which does not compile.
  if (doc.keySignature != 0) out += kSeparator + ("key " + std::string(keyNameOf(doc.keySignature)));
  if (t.capo > 0) out += kSeparator + ("capo " + std::to_string(t.capo));
  return out;
}

std::string textTab(const TabDocument& doc, std::size_t track) {
  // Must come before the writer is built, since its constructor indexes the track directly.
  if (track >= doc.tracks.size()) return {};
  return TextTabWriter(doc, track).write();
}

}  // namespace brindlet
