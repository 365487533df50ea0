// Random sessions of key strokes on random documents, the input fields opened,
// typed into, committed and cancelled among them: no input may break a
// document or the editing state, and the history must lead back to the first
// document and forward again to the last, exactly.
#include <gtest/gtest.h>

#include "document/doc_json.h"
#include "editor/palette/palette_table.h"
#include "tests/editor/engine/engine_property.h"
#include "tests/engine_builders.h"

namespace brindlet {
namespace {

constexpr int kSessions = 60;
constexpr int kStrokes = 250;

// The document and its revision before an input: a refresh keeps what it
// built while the revision stands, so a document that changed must come with
// a new revision.
class DocumentWatch {
 public:
  explicit DocumentWatch(const EditorEngine& e) : doc_(e.doc), revision_(e.revision()) {}
  bool revisionFollows(const EditorEngine& e) const { return e.revision() != revision_ || e.doc == doc_; }

 private:
  TabDocument doc_;
  unsigned revision_;
};

// The end of a session: the reader takes what the engine wrote, undoing every
// step leads back to the first document and redoing them to the last. A
// session may end with steps of its own to redo: only the steps undone here
// lead back to the last document.
void checkSessionEnd(EditorEngine& e, const TabDocument& first, int session, const std::string& trail) {
  const std::string text = documentJsonText(e.doc);
  Json parsed;
  ASSERT_TRUE(parseJson(text, parsed)) << "session " << session;
  Expected<TabDocument> read = readDocumentJson(parsed);
  ASSERT_TRUE(read) << "session " << session << ": " << read.error() << " after " << trail;
  EXPECT_EQ(*read, e.doc) << "session " << session;

  const TabDocument last = e.doc;
  const std::size_t steps = e.undoStack.size();
  while (!e.undoStack.empty()) e.undo();
  EXPECT_EQ(e.doc.tracks[0].entries, first.tracks[0].entries) << "session " << session << " after " << trail;
  EXPECT_EQ(e.doc, first) << "session " << session << " after " << trail;
  for (std::size_t k = 0; k < steps; ++k) e.redo();
  EXPECT_EQ(e.doc, last) << "session " << session << " after " << trail;
}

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
      const DocumentWatch watch(e);
      if (e.claims(s)) e.key(s);
      ASSERT_TRUE(watch.revisionFollows(e)) << "session " << session << " after " << trail;
      if (i % 50 == 0) e.takeEffects();
      const std::string fault = test::engineFault(e);
      ASSERT_EQ(fault, "") << "session " << session << " after " << trail;
    }

    checkSessionEnd(e, first, session, trail);
  }
}

// A palette command with texts typed into its boxes, good and bad ones alike.
struct RandomCommand {
  std::string id;
  CommandArgs args;
};

RandomCommand randomCommand(test::Rng& rng) {
  static const std::vector<std::string> texts = {
      "",       " ",       "3/4",  " 6 / 8 ", "7/9",     "G",       "bb",
      "F#",     "H",       "90",   "19",      "400",     "1.5",     "0.333",
      "0.0001", "none",    "off",  "3",       "5",       "7",       "4",
      "1/2",    "2 steps", "1",    "Drop D",  "BEADG",   "D A D G", "Guitar standard",
      "E",      "low B",   "C#",   "e",       "2",       "-3",      "+12",
      "0",      "24",      "pima", "im",      "p, i",    "x",       "yes",
      "no",     "Intro",   "1e2",  "0x5A",    "Infinity"};
  RandomCommand c;
  const PaletteCommand& row = paletteCommands[static_cast<std::size_t>(test::below(rng, 30))];
  // Now and then a command the table does not have.
  c.id = test::chance(rng, 3) ? "noSuchCommand" : std::string(row.id);
  for (const PaletteArg& arg : row.args) {
    if (test::chance(rng, 85)) c.args.set(arg.name, test::pick(rng, texts));
  }
  return c;
}

TEST(EngineProperty, PaletteCommandsAmongStrokesKeepEveryInvariant) {
  constexpr int kSteps = 200;
  for (int session = 0; session < kSessions; ++session) {
    test::Rng rng(static_cast<std::uint32_t>(session) * 104729u + 3u);
    const TabDocument first = test::randomDocument(rng);
    EditorEngine e(test::startingWith(first));
    test::randomEditingState(rng, e);
    test::RandomStrokes strokes(rng, "linux");

    std::string trail;
    for (int i = 0; i < kSteps; ++i) {
      const DocumentWatch watch(e);
      if (test::chance(rng, 40)) {
        const RandomCommand c = randomCommand(rng);
        trail += c.id + '(';
        for (const auto& [name, text] : c.args.texts) trail += name + "=\"" + text + "\" ";
        trail += ") ";
        const std::vector<std::string> notices = e.runCommand(c.id, c.args);
        // Every command says what it did or why not, except those whose
        // outcome the shell reports.
        static const std::vector<std::string> silent = {
            "exportPdf", "exportGp", "exportText", "loadAudio", "reconnectAudio",
            "help",      "save",     "saveAs",     "open",      "new"};
        const bool quiet = std::find(silent.begin(), silent.end(), c.id) != silent.end();
        ASSERT_EQ(notices.empty(), quiet) << "session " << session << " after " << trail;
      } else {
        const KeyStroke s = strokes.next(e.field.has_value());
        trail += test::describe(s) + ' ';
        if (e.claims(s)) e.key(s);
      }
      ASSERT_TRUE(watch.revisionFollows(e)) << "session " << session << " after " << trail;
      if (i % 40 == 0) e.takeEffects();
      const std::string fault = test::engineFault(e);
      ASSERT_EQ(fault, "") << "session " << session << " after " << trail;
    }

    checkSessionEnd(e, first, session, trail);
  }
}

}  // namespace
}  // namespace brindlet
