// Section markers from the palette: a labelled section on the cursor's bar,
// with its own time, key and tempo where given, and its removal. At the end
// of the document a section waits for the next note.
#include <algorithm>

#include "document/structure.h"
#include "editor/engine/engine.h"
#include "editor/palette/command_parsers.h"
#include "json/ecma.h"

namespace brindlet {
namespace {

bool blank(std::string_view text) { return trimEcma(text).empty(); }

}  // namespace

void EditorEngine::addSection(const CommandArgs& args) {
  SectionMark mark;
  mark.label = std::string(trimEcma(args.text("label")));
  if (mark.label.empty()) {
    refuse("A section needs a label");
    return;
  }
  const std::optional<bool> newLine = parseYesNo(args.text("newLine"), true);
  if (!newLine) {
    refuse("\"Start on a new line\" takes yes or no");
    return;
  }
  mark.newLine = *newLine;
  // The optional boxes quote the text as typed, blanks included.
  if (const std::string_view time = args.text("time"); !blank(time)) {
    mark.timeSignature = parseTimeSignature(time);
    if (!mark.timeSignature) {
      refuse("\"" + std::string(time) + "\" isn't a time signature like 3/4");
      return;
    }
  }
  if (const std::string_view key = args.text("keySig"); !blank(key)) {
    mark.keySignature = parseKeySignature(key);
    if (!mark.keySignature) {
      refuse("\"" + std::string(key) + "\" isn't a key like G, Bb or F#");
      return;
    }
  }
  if (const std::string_view tempo = args.text("tempo"); !blank(tempo)) {
    mark.tempo = parseTempo(tempo);
    if (!mark.tempo) {
      refuse("Tempo must be a whole number from 20 to 400");
      return;
    }
  }

  const std::optional<std::size_t> head = barHead(doc, static_cast<std::size_t>(cursor));
  const std::string label = mark.label;
  if (!head) {
    pendingSection = std::move(mark);
    notice("Section \"" + label + "\" starts with the next note");
    return;
  }
  commit([this, &head, &mark] { setSectionMark(doc, *head, std::move(mark)); });
  notice("Section \"" + label + "\"");
}

void EditorEngine::removeSection() {
  // At the end the last entry's bar is meant.
  const int count = entryCount();
  const std::optional<std::size_t> head =
      count == 0 ? std::nullopt : barHead(doc, static_cast<std::size_t>(std::min(cursor, count - 1)));
  const std::optional<BarMarks>* marks = head ? &entries()[*head].marks : nullptr;
  if (marks == nullptr || !*marks || !(*marks)->section) {
    refuse("No section marker at this bar");
    return;
  }
  commit([this, &head] { setSectionMark(doc, *head, std::nullopt); });
  notice("Section marker removed");
}

}  // namespace brindlet
