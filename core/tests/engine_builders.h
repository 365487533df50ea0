// Engines and key scripts for tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/engine/engine.h"

namespace brindlet::test {

// Engine options holding a starting document.
inline EditorOptions startingWith(TabDocument doc, std::string platform = "linux") {
  EditorOptions options;
  options.doc = std::move(doc);
  options.platform = std::move(platform);
  return options;
}

// A key chord as written in scripts: modifier names and a key code joined by
// "+" ("Shift+Ctrl+Digit5", "Meta+KeyZ"). "Caps" gives the stroke Caps Lock
// on, "Repeat" makes it an auto-repeat.
inline KeyStroke stroke(std::string_view chord) {
  KeyStroke s;
  while (true) {
    const std::size_t plus = chord.find('+');
    const std::string_view part = chord.substr(0, plus);
    if (plus == std::string_view::npos) {
      s.code = std::string(part);
      return s;
    }
    if (part == "Shift") s.shift = true;
    if (part == "Ctrl") s.ctrl = true;
    if (part == "Alt") s.alt = true;
    if (part == "Meta") s.meta = true;
    if (part == "Caps") s.capsLock = true;
    if (part == "Repeat") s.repeat = true;
    chord.remove_prefix(plus + 1);
  }
}

// Presses the chords of a script (separated by spaces) in turn and answers
// all their notices in order.
inline std::vector<std::string> press(EditorEngine& e, std::string_view script) {
  std::vector<std::string> all;
  while (!script.empty()) {
    const std::size_t space = script.find(' ');
    const std::string_view chord = script.substr(0, space);
    if (!chord.empty()) {
      for (std::string& n : e.key(stroke(chord))) all.push_back(std::move(n));
    }
    if (space == std::string_view::npos) break;
    script.remove_prefix(space + 1);
  }
  return all;
}

// An engine on a document with the cursor at `cursor`.
inline EditorEngine engineAt(TabDocument doc, int cursor) {
  EditorEngine e(startingWith(std::move(doc)));
  e.cursor = cursor;
  return e;
}

using Notices = std::vector<std::string>;

}  // namespace brindlet::test
