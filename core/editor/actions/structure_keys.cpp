// The structure keys: an ending on the target bars, a bar-repeat sign after
// them, and the repeat key that opens the repeat-count field. The target is
// the bars of the selection, else the bar of the entry before the cursor.
#include "editor/actions/structure_keys.h"
#include "document/structure.h"
#include "editor/engine/engine.h"

namespace brindlet {

void endingOnTarget(EditorEngine& e) {
  const std::optional<BarRange> target = markTarget(e.doc, static_cast<std::size_t>(e.cursor), e.selection());
  if (!target) {
    e.refuse("Nothing to mark");
    return;
  }
  // A refusal records no step, so the next undo undoes the edit before.
  e.docChange([&target](TabDocument& doc) { return toggleEnding(doc, *target); });
}

void barRepeatAfterTarget(EditorEngine& e) {
  const std::optional<BarRange> target = markTarget(e.doc, static_cast<std::size_t>(e.cursor), e.selection());
  if (!target) {
    e.refuse("Nothing to repeat");
    return;
  }
  TabDocument before = e.doc;
  const int cursorBefore = e.cursor;
  const EditResult result = insertBarRepeat(e.doc, *target);
  if (!result.ok || !result.at) {
    e.doc = std::move(before);
    e.refuse(result.notice.value_or(""));
    return;
  }
  e.pushUndo(std::move(before), cursorBefore);
  // The next note follows the sign.
  e.cursor = *result.at + 1;
  e.anchor.reset();
  if (result.notice) e.notice(*result.notice);
}

void EditorEngine::openRepeat() {
  const std::optional<EntryRange> selected = selection();
  const std::optional<BarRange> target = markTarget(doc, static_cast<std::size_t>(cursor), selected);
  if (!target) {
    refuse("Nothing to repeat");
    return;
  }
  if (const std::optional<RepeatSpan> found = findRepeat(doc, *target, selected.has_value())) {
    field = CountField{BarRange{found->start, found->end}, "", found->count, true};
    notice("Repeat count: type a number and Return; 1 removes the repeat");
    return;
  }
  const EditResult check = checkNewRepeat(doc, *target);
  if (!check.ok) {
    refuse(check.notice.value_or(""));
    return;
  }
  field = CountField{*target, "", 2, false};
  notice("Repeat count: type a number and Return");
}

}  // namespace brindlet
