// libFuzzer target for the document file reader. Any text must be read or
// refused with one of the three refusals, never crash or hang, with the same
// answer as the reader over a whole Json tree; a document it accepts must lay
// out, write every text form, and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document/file_format.h"
#include "document/layout.h"
#include "document/score_text.h"
#include "document/text_tab.h"
#include "tests/document/tree_file_reader.h"

using namespace brindlet;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Expected<ParsedDocument> parsed = parseDocument(text);
  if (!test::sameAnswer(parsed, test::parseDocumentThroughTree(text))) std::abort();
  if (!parsed) {
    const std::string& e = parsed.error();
    if (e != notABrindletFile && e != newerBrindletFile && e != damagedBrindletFile) std::abort();
    return 0;
  }
  const std::string file = serializeDocument(parsed->doc, parsed->audio);
  Expected<ParsedDocument> back = parseDocument(file);
  if (!back || !(back->doc == parsed->doc)) std::abort();
  // A song link's numbers may not survive the text (Infinity is written as
  // null, and then the link is dropped); everything else must.
  if (parsed->audio && back->audio && back->audio->path != parsed->audio->path) std::abort();
  for (std::size_t t = 0; t < parsed->doc.tracks.size(); ++t) {
    const TrackLayout layout = layoutBars(parsed->doc, t);
    if (layout.entryBar.size() != parsed->doc.tracks[t].entries.size()) std::abort();
    const TexBody body = texBody(parsed->doc, t);
    if (body.beats.size() != layout.entryBar.size()) std::abort();
    if (writeAlphaTex(parsed->doc, t).empty()) std::abort();
    if (textTab(parsed->doc, t).empty()) std::abort();
  }
  return 0;
}
