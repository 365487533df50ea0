// Bar-level palette commands: a change of time signature, key or tempo from
// the cursor's bar on, and the pickup bar. A change of the first bar rewrites
// the document's own values; a later change is a mark on the bar's first
// entry, kept only where it differs from the bar before.
#include <cmath>

#include "document/layout.h"
#include "document/rhythm.h"
#include "document/structure.h"
#include "editor/engine/engine.h"
#include "editor/palette/command_parsers.h"
#include "editor/palette/palette_table.h"
#include "json/ecma.h"
#include "util/ascii.h"

namespace brindlet {
namespace {

// Calls fn for each member set in the change, with its value and where the
// same member lives in a bar change, a section mark, the document and a
// layout bar.
template <class Fn>
void forEachMember(const BarChange& change, Fn&& fn) {
  if (change.timeSignature) {
    fn(*change.timeSignature, &BarChange::timeSignature, &SectionMark::timeSignature,
       &TabDocument::timeSignature, &LayoutBar::timeSignature);
  }
  if (change.keySignature) {
    fn(*change.keySignature, &BarChange::keySignature, &SectionMark::keySignature, &TabDocument::keySignature,
       &LayoutBar::keySignature);
  }
  if (change.tempo) {
    fn(*change.tempo, &BarChange::tempo, &SectionMark::tempo, &TabDocument::tempo, &LayoutBar::tempo);
  }
}

// The record held by `o`, made empty first when there is none. (A named
// reference: g++ 12 copies the record when a conditional expression is the
// left operand of .*.)
template <class T>
T& ensure(std::optional<T>& o) {
  return o ? *o : o.emplace();
}

void dropEmptyChange(TabEntry& e) {
  if (e.marks && e.marks->change && e.marks->change->empty()) e.marks->change.reset();
  tidyMarks(e);
}

// The first bar's values are the document's: the first entry's own marks
// must not override them.
void changeFirstBar(TabDocument& doc, const BarChange& change) {
  EntryList& entries = doc.tracks[0].entries;
  const bool marked =
      !entries.empty() && entries[0].marks && (entries[0].marks->change || entries[0].marks->section);
  forEachMember(change, [&](const auto& value, auto inChange, auto inSection, auto inDoc, auto) {
    doc.*inDoc = value;
    if (!marked) return;
    BarMarks& m = *entries.mut(0).marks;
    if (m.change) ((*m.change).*inChange).reset();
    if (m.section) ((*m.section).*inSection).reset();
  });
  if (marked) dropEmptyChange(entries.mut(0));
}

// A later bar: the value goes into the head's section mark when it has one,
// else into its change mark, and only where it differs from the bar before.
void changeLaterBar(TabDocument& doc, const LayoutBar& before, std::size_t head, const BarChange& change) {
  TabEntry& e = doc.tracks[0].entries.mut(head);
  BarMarks& m = ensure(e.marks);
  forEachMember(change, [&](const auto& value, auto inChange, auto inSection, auto, auto inBar) {
    const bool same = before.*inBar == value;
    if (m.section) {
      auto& target = (*m.section).*inSection;
      if (same) {
        target.reset();
      } else {
        target = value;
      }
      // An older change of the same value would beat the section's.
      if (m.change) ((*m.change).*inChange).reset();
      return;
    }
    if (same) {
      if (m.change) ((*m.change).*inChange).reset();
    } else {
      ensure(m.change).*inChange = value;
    }
  });
  dropEmptyChange(e);
}

}  // namespace

void EditorEngine::barChange(const BarChange& change, const std::string& label) {
  const TrackLayout layout = layoutBars(doc);
  const int count = entryCount();
  std::optional<std::size_t> head;
  if (cursor < count) {
    const int bar = layout.entryBar[static_cast<std::size_t>(cursor)];
    head = static_cast<std::size_t>(layout.bars[static_cast<std::size_t>(bar)].firstEntry);
  } else if (count > 0) {
    // At the end an unfinished last bar takes the change at once; after a
    // full one it waits for the next note, which opens a bar.
    const LayoutBar& lastBar = layout.bars.back();
    if (lastBar.firstEntry >= 0 && !lastBar.simile &&
        barFill(doc, layout, lastBar.index) < lastBar.capacity) {
      head = static_cast<std::size_t>(lastBar.firstEntry);
    } else {
      forEachMember(change, [this](const auto& value, auto inChange, auto inSection, auto, auto) {
        ensure(pendingChange).*inChange = value;
        if (pendingSection) (*pendingSection).*inSection = value;
      });
      notice(label + " starts with the next note");
      return;
    }
  }
  const int bar = head ? layout.entryBar[*head] : 0;  // no entries: the first bar
  commit([&] {
    if (bar == 0) {
      changeFirstBar(doc, change);
    } else {
      changeLaterBar(doc, layout.bars[static_cast<std::size_t>(bar - 1)], *head, change);
    }
  });
  notice(bar == 0 ? label : label + " from bar " + std::to_string(bar + 1));
}

void EditorEngine::setPickup(std::string_view text) {
  const std::string answer = lowerAscii(trimEcma(text));
  const TimeSignature ts = doc.timeSignature;
  std::optional<double> beats;
  if (answer == "none" || answer == "no" || answer == "off") {
    beats = 0;
  } else if (!answer.empty()) {
    beats = readDecimal(answer, Sign::allowed);
  }
  if (!beats || !std::isfinite(*beats) || *beats < 0 || *beats >= ts.beats) {
    refuse("A pickup is from 0 (none) to less than " + std::to_string(ts.beats) + " beats, like 1 or 1.5");
    return;
  }
  const std::string number = formatNumber(*beats);
  const Ticks ticks = std::llround(*beats * static_cast<double>(ticksPerValue(ts.value)));
  // A positive length too short for one tick is no way of saying "none".
  if ((ticks == 0 && *beats > 0) || (ticks != 0 && !splitPlain(ticks))) {
    refuse(number + " beats can't be written with plain notes");
    return;
  }
  if (ticks == pickupOf(doc)) {
    refuse(ticks > 0 ? "The pickup is already that long" : "There is no pickup bar");
    return;
  }
  commit([this, ticks] { doc.pickupTicks = ticks; });
  if (ticks == 0) {
    notice("Pickup bar removed");
  } else {
    notice("Pickup bar of " + number + (*beats == 1 ? " beat" : " beats"));
  }
}

}  // namespace brindlet
