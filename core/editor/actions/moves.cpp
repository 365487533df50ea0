// Cursor and selection moves, by entry and by bar, and moving a single note
// to the next string at the same pitch.
#include <algorithm>

#include "document/layout.h"
#include "editor/actions/moves.h"
#include "editor/engine/engine.h"

namespace brindlet {

void EditorEngine::moveCursor(int delta) {
  const int to = cursor + delta;
  if (to < 0) {
    refuse("At the start");
    return;
  }
  if (to > entryCount()) {
    refuse("At the end");
    return;
  }
  cursor = to;
}

namespace {

// The anchor stays where the selection began; a move that ends on it leaves
// no selection.
template <class Move>
void extendSelection(EditorEngine& e, Move&& move) {
  if (!e.anchor) e.anchor = e.cursor;
  std::forward<Move>(move)();
  if (e.anchor == e.cursor) e.anchor.reset();
}

void selectToBar(EditorEngine& e, bool right) {
  // A note that runs across barlines is one entry, so the bars that begin
  // inside it have no start of their own in this list.
  const std::vector<int> starts = barStartEntries(e.doc);
  std::optional<int> to;
  if (right) {
    const auto next = std::upper_bound(starts.begin(), starts.end(), e.cursor);
    if (next != starts.end()) to = *next;
  } else {
    const auto next = std::lower_bound(starts.begin(), starts.end(), e.cursor);
    if (next != starts.begin()) to = *(next - 1);
  }
  if (!to) {
    e.refuse(right ? "At the end" : "At the start");
    return;
  }
  extendSelection(e, [&e, &to] { e.cursor = *to; });
}

}  // namespace

void cursorLeft(EditorEngine& e) {
  e.anchor.reset();
  e.moveCursor(-1);
}

void cursorRight(EditorEngine& e) {
  e.anchor.reset();
  e.moveCursor(1);
}

void selectLeft(EditorEngine& e) {
  extendSelection(e, [&e] { e.moveCursor(-1); });
}

void selectRight(EditorEngine& e) {
  extendSelection(e, [&e] { e.moveCursor(1); });
}

void selectBarLeft(EditorEngine& e) { selectToBar(e, false); }

void selectBarRight(EditorEngine& e) { selectToBar(e, true); }

void EditorEngine::moveString(int delta) {
  const TabEntry* target = last();
  if (target == nullptr || target->notes.empty()) {
    refuse("No note to move");
    return;
  }
  if (target->notes.size() != 1) {
    refuse("Chords can't move strings yet");
    return;
  }
  const TabNote& n = target->notes[0];
  const std::vector<TuningString>& strings = track().tuning.strings;
  const int to = n.string + delta;
  if (to < 0 || to >= static_cast<int>(strings.size()) || n.string < 0 ||
      n.string >= static_cast<int>(strings.size())) {
    refuse(std::string("No ") + (delta > 0 ? "higher" : "lower") + " string");
    return;
  }
  // The same sounding pitch; the capo moves both strings alike.
  const TuningString& onto = strings[static_cast<std::size_t>(to)];
  const int fret = n.fret + strings[static_cast<std::size_t>(n.string)].pitch - onto.pitch;
  if (fret < 0 || fret > 24) {
    refuse("Out of range on the " + onto.slot + " string");
    return;
  }
  commit([this, to, fret] {
    TabNote& moved = entries().mut(static_cast<std::size_t>(cursor - 1)).notes[0];
    moved.string = to;
    moved.fret = fret;
  });
}

void stringUp(EditorEngine& e) { e.moveString(1); }

void stringDown(EditorEngine& e) { e.moveString(-1); }

}  // namespace brindlet
