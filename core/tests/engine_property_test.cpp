// Random sessions of key strokes on random documents, the input fields opened,
// typed into, committed and cancelled among them: no input may break a
// document or the editing state, and the history must lead back to the first
// document and forward again to the last, exactly.
#include <gtest/gtest.h>

#include "document/doc_json.h"
#include "tests/engine_builders.h"
#include "tests/engine_property.h"

namespace brindlet {
namespace {

constexpr int kSessions = 60;
constexpr int kStrokes = 250;

TEST(EngineProperty, RandomStrokesKeepEveryInvariantAndUndoAllTheWayBack) {
  const std::vector<std::string> platforms = {"linux", "windows", "mac"};
  for (int session = 0; session < kSessions; ++session) {
    test::Rng rng(static_cast<std::uint32_t>(session) * 7919u + 17u);
    const std::string platform = test::pick(rng, platforms);
    const TabDocument first = test::randomDocument(rng);
    ASSERT_EQ(test::documentFault(first), "") << "session " << session << " starts from a broken document";
    EditorEngine e(test::startingWith(first, platform));
    test::randomEditingState(rng, e);
    test::RandomStrokes strokes(rng, platform);

    std::string trail;
    for (int i = 0; i < kStrokes; ++i) {
      if (test::chance(rng, 1)) {
        // What the palette's string-modifier command opens.
        const std::string& slot = test::pick(rng, e.track().tuning.strings).slot;
        e.field = ModifierField{slot};
        trail += "[modifier field " + slot + "] ";
      }
      const KeyStroke s = strokes.next(e.field.has_value());
      trail += test::describe(s) + ' ';
      if (e.claims(s)) e.key(s);
      if (i % 50 == 0) e.takeEffects();
      const std::string fault = test::engineFault(e);
      ASSERT_EQ(fault, "") << "session " << session << " after " << trail;
    }

    // The reader accepts what the engine wrote.
    const std::string text = documentJsonText(e.doc);
    Json parsed;
    ASSERT_TRUE(parseJson(text, parsed)) << "session " << session;
    Expected<TabDocument> read = readDocumentJson(parsed);
    ASSERT_TRUE(read) << "session " << session << ": " << read.error() << " after " << trail;
    EXPECT_EQ(*read, e.doc) << "session " << session;

    const TabDocument last = e.doc;
    while (!e.undoStack.empty()) e.undo();
    EXPECT_EQ(e.doc, first) << "session " << session << " after " << trail;
    while (!e.redoStack.empty()) e.redo();
    EXPECT_EQ(e.doc, last) << "session " << session << " after " << trail;
  }
}

}  // namespace
}  // namespace brindlet
