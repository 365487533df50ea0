// Engines for tests.
#pragma once

#include "editor/engine.h"

namespace brindlet::test {

// Engine options holding a starting document.
inline EditorOptions startingWith(TabDocument doc) {
  EditorOptions options;
  options.doc = std::move(doc);
  return options;
}

}  // namespace brindlet::test
