// Palette commands that change notes rather than bars: the bend amount of the
// last entry and a plucking pattern over the selection.
#include <algorithm>

#include "editor/engine/engine.h"
#include "editor/palette/command_parsers.h"
#include "editor/palette/note_commands.h"
#include "json/ecma.h"
#include "util/ascii.h"

namespace brindlet {
namespace {

constexpr int kFullStep = 4;  // quarter tones; an absent bend means this

bool bent(const TabNote& n) { return std::find(n.tech.begin(), n.tech.end(), "bend") != n.tech.end(); }

bool isPluckLetter(char c) { return c == 'p' || c == 'i' || c == 'm' || c == 'a' || c == 'c'; }

// The pattern without blanks and commas, lower-cased; none when it is empty
// or holds anything but the five plucking letters.
std::optional<std::string> cleanPattern(std::string_view text) {
  std::string kept;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    const char32_t c = decodeUtf8(text, pos);
    if (c == U',' || isEcmaWhiteSpace(c)) continue;
    kept.append(text.substr(at, pos - at));
  }
  std::string pattern = lowerAscii(kept);
  if (pattern.empty() || !std::all_of(pattern.begin(), pattern.end(), isPluckLetter)) return std::nullopt;
  return pattern;
}

}  // namespace

void bendAmountCommand(EditorEngine& e, const CommandArgs& args) {
  const std::optional<int> amount = parseBendAmount(args.text("amount"));
  if (!amount) {
    e.refuse("Bend by 1/4, 1/2, 1, 1 1/2 or 2 steps");
    return;
  }
  const TabEntry* target = e.last();
  if (target == nullptr || std::none_of(target->notes.begin(), target->notes.end(), bent)) {
    e.refuse("The last note has no bend; press b first");
    return;
  }
  const int quarterTones = *amount;
  e.commit([&e, quarterTones] {
    for (TabNote& n : e.entries().mut(static_cast<std::size_t>(e.cursor - 1)).notes) {
      if (!bent(n)) continue;
      if (quarterTones == kFullStep) {
        n.bend.reset();
      } else {
        n.bend = quarterTones;
      }
    }
  });
  e.notice("Bend: " + std::string(bendName(quarterTones).value_or("")));
}

void EditorEngine::applyPluckPattern(std::string_view text) {
  const std::optional<std::string> pattern = cleanPattern(text);
  if (!pattern) {
    refuse("A pattern uses only p, i, m, a and c");
    return;
  }
  const std::optional<EntryRange> range = selection();
  if (!range) {
    refuse("Select the notes first");
    return;
  }
  // Rests and chords are passed over and use up no letter.
  std::vector<std::size_t> targets;
  for (std::size_t i = range->from; i < range->to; ++i) {
    if (entries()[i].notes.size() == 1) targets.push_back(i);
  }
  if (targets.empty()) {
    refuse("No single notes in the selection");
    return;
  }
  commit([this, &targets, &pattern] {
    for (std::size_t k = 0; k < targets.size(); ++k) {
      entries().mut(targets[k]).notes[0].rf = std::string(1, (*pattern)[k % pattern->size()]);
    }
  });
  const std::size_t n = targets.size();
  notice("Plucking pattern " + *pattern + " on " + std::to_string(n) + (n == 1 ? " note" : " notes"));
}

}  // namespace brindlet
