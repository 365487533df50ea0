// Deleting, copying, pasting and duplicating entries. Copies never take bar
// marks: those belong to where the bars are, not to the notes.
#include <algorithm>

#include "editor/actions/clipboard.h"
#include "editor/engine/engine.h"

namespace brindlet {

std::vector<TabEntry> copyWithoutMarks(std::vector<TabEntry> entries) {
  for (TabEntry& e : entries) e.marks.reset();
  return entries;
}

void EditorEngine::backspace() {
  if (const std::optional<EntryRange> range = selection()) {
    commit([this, &range] {
      remove(range->from, range->to - range->from);
      cursor = static_cast<int>(range->from);
      anchor.reset();
    });
    return;
  }
  if (cursor <= 0) {
    refuse("Nothing to delete");
    return;
  }
  commit([this] {
    remove(static_cast<std::size_t>(cursor - 1), 1);
    cursor -= 1;
  });
}

void copySelection(EditorEngine& e) {
  const std::optional<EntryRange> range = e.selection();
  if (!range) {
    e.refuse("Nothing selected");
    return;
  }
  e.clipboard = copyWithoutMarks(e.entries().slice(range->from, range->to));
}

void pasteClipboard(EditorEngine& e) {
  if (!e.clipboard) {
    e.refuse("Nothing to paste");
    return;
  }
  std::vector<TabEntry> pasted = *e.clipboard;
  e.commit([&e, &pasted] {
    EntryList& entries = e.entries();
    const std::size_t at = static_cast<std::size_t>(std::clamp(e.cursor, 0, e.entryCount()));
    const std::size_t over = std::min(pasted.size(), entries.size() - at);
    // Written over, whatever the insert mode; the bar marks stay where they
    // were. Pending marks wait for an entry placed by a key.
    for (std::size_t i = 0; i < over; ++i) {
      TabEntry& p = pasted[i];
      p.marks = entries[at + i].marks;
      entries.set(at + i, std::move(p));
    }
    if (over < pasted.size()) {
      entries.insert(at + over, std::vector<TabEntry>(std::make_move_iterator(pasted.begin() + over),
                                                      std::make_move_iterator(pasted.end())));
    }
    e.cursor = static_cast<int>(at + pasted.size());
    e.anchor.reset();
  });
}

void duplicateSelection(EditorEngine& e) {
  const std::optional<EntryRange> range = e.selection();
  if (!range) {
    e.refuse("Nothing selected");
    return;
  }
  std::vector<TabEntry> copies = copyWithoutMarks(e.entries().slice(range->from, range->to));
  const std::size_t count = copies.size();
  e.commit([&e, &range, &copies, count] {
    e.entries().insert(range->to, std::move(copies));
    // The copy becomes the selection, so a second press copies the copy.
    e.anchor = static_cast<int>(range->to);
    e.cursor = static_cast<int>(range->to + count);
  });
}

}  // namespace brindlet
