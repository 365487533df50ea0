// Note entry: a fret key becomes a note on a string, entries are placed
// (overwritten, or inserted in insert mode and at the end) and removed with
// their bar marks carried on, and the keys for rests, stacking, repeats, ties,
// note lengths and dots.
#include <algorithm>

#include "document/rhythm.h"
#include "document/structure.h"
#include "editor/engine/engine.h"
#include "editor/entry/note_entry.h"

namespace brindlet {

std::vector<std::string> normalizeTech(std::vector<std::string> tech) {
  std::sort(tech.begin(), tech.end());
  tech.erase(std::unique(tech.begin(), tech.end()), tech.end());
  return tech;
}

void EditorEngine::fretKey(std::string_view code, const ModifierCombination& combination) {
  const FretKeyRow* row = keymap.brindlet.find(code);
  if (row == nullptr) return;
  const TuningRecord& tuning = track().tuning;
  int string = -1;
  if (const std::string* slot = modifiers().find(combination)) {
    for (std::size_t i = 0; i < tuning.strings.size(); ++i) {
      if (tuning.strings[i].slot == *slot) {
        string = static_cast<int>(i);
        break;
      }
    }
  }
  if (string < 0) {
    stackPending = false;
    refuse("No string on " + (combination == "none" ? std::string("no modifier") : combination) + " in " +
           tuning.name);
    return;
  }
  const int fret = upperOctave ? row->caps : row->normal;

  if (!stackPending) {
    commit([this, string, fret] { place(newEntry({newNote(string, fret)})); });
    return;
  }
  stackPending = false;
  if (!hasNotes(last())) {
    refuse("Nothing to stack onto");
    return;
  }
  const std::string slot = tuning.strings[static_cast<std::size_t>(string)].slot;
  commit([this, string, fret, &slot] {
    TabEntry& target = entries().mut(static_cast<std::size_t>(cursor - 1));
    const auto same = std::find_if(target.notes.begin(), target.notes.end(),
                                   [string](const TabNote& n) { return n.string == string; });
    if (same != target.notes.end()) {
      // Its techniques, tie, respelling, bend and fingers stay.
      same->fret = fret;
      notice("Replaced the note on the " + slot + " string");
      return;
    }
    target.notes.push_back(newNote(string, fret));
    std::stable_sort(target.notes.begin(), target.notes.end(),
                     [](const TabNote& a, const TabNote& b) { return a.string < b.string; });
  });
}

TabNote EditorEngine::newNote(int string, int fret, std::vector<std::string> tech) const {
  if (palmMute) tech.emplace_back("palmMute");
  if (letRing) tech.emplace_back("letRing");
  TabNote n;
  n.string = string;
  n.fret = fret;
  n.tech = normalizeTech(std::move(tech));
  return n;
}

TabEntry EditorEngine::newEntry(std::vector<TabNote> notes) const {
  TabEntry e;
  e.notes = std::move(notes);
  e.duration = duration;
  if (triplet) {
    e.triplet = true;
  } else if (tuplet) {
    e.tuplet = *tuplet;
  }
  return e;
}

void EditorEngine::place(TabEntry entry) {
  const int count = entryCount();
  const int at = std::clamp(cursor, 0, count);
  if (insertMode || at == count) {
    // Pending marks wait for an entry placed at the end, never for one
    // inserted in the middle.
    if (at == count && (pendingSection || pendingChange)) {
      BarMarks marks = entry.marks.value_or(BarMarks{});
      if (pendingSection) marks.section = std::move(*pendingSection);
      if (pendingChange) marks.change = std::move(*pendingChange);
      pendingSection.reset();
      pendingChange.reset();
      entry.marks = std::move(marks);
    }
    entries().insert(static_cast<std::size_t>(at), std::move(entry));
  } else {
    // The bar marks stay where they were; the new entry's own win.
    const TabEntry& replaced = entries()[static_cast<std::size_t>(at)];
    if (replaced.marks) entry.marks = mergeMarks(entry.marks, replaced.marks);
    entries().set(static_cast<std::size_t>(at), std::move(entry));
  }
  cursor = at + 1;
  anchor.reset();
}

void EditorEngine::remove(std::size_t start, std::size_t count) {
  const std::size_t size = entries().size();
  if (start >= size || count == 0) return;
  const std::size_t end = std::min(size, start + count);
  // Earlier entries' marks win over later ones.
  std::optional<BarMarks> folded;
  for (std::size_t i = start; i < end; ++i) {
    const TabEntry& e = entries()[i];
    if (e.marks) folded = mergeMarks(folded, e.marks);
  }
  entries().erase(start, end);
  if (!folded) return;
  const std::size_t left = entries().size();
  std::size_t receiver = start;
  if (start >= left) {
    if (start == 0) return;
    receiver = start - 1;
    // A section never moves back onto an earlier bar.
    folded->section.reset();
  }
  const std::optional<BarMarks>& own = entries()[receiver].marks;
  std::optional<BarMarks> merged = mergeMarks(own, folded);
  if (!merged || merged->empty() || merged == own) return;
  entries().mut(receiver).marks = std::move(merged);
}

const TabEntry* EditorEngine::last() const {
  if (cursor <= 0 || cursor > entryCount()) return nullptr;
  return &entries()[static_cast<std::size_t>(cursor - 1)];
}

void enterRest(EditorEngine& e) {
  e.commit([&e] { e.place(e.newEntry({})); });
}

void startStack(EditorEngine& e) {
  if (!hasNotes(e.last())) {
    e.refuse("Nothing to stack onto");
    return;
  }
  e.stackPending = true;
  e.notice("Stack: the next fret key adds a note to the last entry");
}

void repeatLast(EditorEngine& e) {
  const TabEntry* source = e.last();
  if (source == nullptr) {
    e.refuse("Nothing to repeat");
    return;
  }
  if (source->barRepeat) {
    e.refuse("Use Mod+Shift+D to repeat a bar");
    return;
  }
  // Techniques and respelling are copied; the tie, bend amount and fingers
  // are not, and the current length and tuplet mode apply.
  std::vector<TabNote> notes;
  notes.reserve(source->notes.size());
  for (const TabNote& n : source->notes) {
    TabNote copy = e.newNote(n.string, n.fret, n.tech);
    copy.respell = n.respell;
    notes.push_back(std::move(copy));
  }
  e.commit([&e, &notes] { e.place(e.newEntry(std::move(notes))); });
}

void tieLast(EditorEngine& e) {
  const TabEntry* source = e.last();
  if (!hasNotes(source)) {
    e.refuse("Nothing to tie");
    return;
  }
  // A tied note carries on the pitch, not the techniques; the modes apply.
  std::vector<TabNote> notes;
  notes.reserve(source->notes.size());
  for (const TabNote& n : source->notes) {
    TabNote copy = e.newNote(n.string, n.fret);
    copy.tied = true;
    copy.respell = n.respell;
    notes.push_back(std::move(copy));
  }
  e.commit([&e, &notes] { e.place(e.newEntry(std::move(notes))); });
}

namespace {

// One step along the note values; `step` +1 is shorter, -1 longer.
void stepDuration(EditorEngine& e, int step, const char* refusal) {
  const auto it = std::find(noteValues.begin(), noteValues.end(), e.duration);
  const int index = it == noteValues.end() ? 2 : static_cast<int>(it - noteValues.begin());
  const int next = index + step;
  if (next < 0 || next >= static_cast<int>(noteValues.size())) {
    e.refuse(refusal);
    return;
  }
  e.duration = noteValues[static_cast<std::size_t>(next)];
}

}  // namespace

void shorterDuration(EditorEngine& e) { stepDuration(e, 1, "Already at a 32nd note"); }

void longerDuration(EditorEngine& e) { stepDuration(e, -1, "Already at a whole note"); }

void toggleDot(EditorEngine& e) {
  const TabEntry* target = e.last();
  if (target == nullptr) {
    e.refuse("Nothing to dot");
    return;
  }
  if (target->barRepeat) {
    e.refuse("A bar-repeat sign can't be dotted");
    return;
  }
  e.commit([&e] {
    TabEntry& t = e.entries().mut(static_cast<std::size_t>(e.cursor - 1));
    t.dotted = !t.dotted;
  });
}

}  // namespace brindlet
