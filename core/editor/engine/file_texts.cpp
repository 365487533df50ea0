// The document file texts of the engine's document: opening and saving hand
// the file text to the engine and back, so the document never leaves the core
// in another form.
#include "document/file_format.h"
#include "document/text_tab.h"
#include "editor/engine/engine.h"

namespace brindlet {

Expected<std::optional<SavedAudio>> EditorEngine::openFile(std::string_view text) {
  Expected<ParsedDocument> parsed = parseDocument(text);
  if (!parsed) return Failure{parsed.error()};
  load(std::move(parsed->doc));
  return std::move(parsed->audio);
}

std::string EditorEngine::fileText() const { return serializeDocument(doc, savedAudio()); }

std::string EditorEngine::keptText() const { return serializeDocumentCompact(doc, savedAudio()); }

std::string EditorEngine::textTab() const { return ::brindlet::textTab(doc); }

}  // namespace brindlet
