/*
 * Checks the texts the engine reads and writes: opening a file, writing one, and the text tab.
 * Opening either replaces the document and resets the editing state as load does, or refuses and
 * leaves the engine as it was. The song link travels beside the document: openFile only answers
 * it, and fileText takes it from the audio the engine holds.
 */
#include <gtest/gtest.h>

#include "document/file_format.h"
#include "document/text_tab.h"
#include "editor/engine/engine.h"
#include "tests/builders.h"
#include "tests/engine_builders.h"

namespace brindlet {
namespace {

using test::docWith;
using test::hit;

TEST(EngineFileTexts, OpenFileLoadsTheDocumentAsLoadDoesAndAnswersTheSongLink) {
  const TabDocument saved = docWith({hit(4), hit(8), hit(8)});
  const SavedAudio link{"/songs/take 1.mp3", 2.5, 4, 80};
  EditorEngine e;
  // The keys leave undo steps, a moved cursor and a selection behind, so that the checks below can
  // see them reset.
  test::press(e, "Digit3 Digit5 ArrowLeft Shift+ArrowLeft");
  e.audio = AudioState{"/songs/other.mp3", 30, std::nullopt, std::nullopt, 90};
  e.duration = 8;
  const unsigned revision = e.revision();

  // There are two layers to the answer: the outer one fails when the file is refused, the inner
  // one is empty when a good file names no song.
  const Expected<std::optional<SavedAudio>> opened = e.openFile(serializeDocument(saved, link));
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(*opened, link);
  EXPECT_EQ(e.doc, saved);
  EXPECT_EQ(e.cursor, 3);
  EXPECT_EQ(e.selection(), std::nullopt);
  EXPECT_TRUE(e.undoStack.empty());
  EXPECT_FALSE(e.dirty);
  EXPECT_EQ(e.audio, std::nullopt) << "the shell loads the song the file names";
  EXPECT_EQ(e.duration, 8);
  EXPECT_NE(e.revision(), revision);

  const Expected<std::optional<SavedAudio>> without = e.openFile(serializeDocument(newDocument()));
  ASSERT_TRUE(without) << without.error();
  EXPECT_EQ(*without, std::nullopt);
  EXPECT_EQ(e.doc, newDocument());
}

TEST(EngineFileTexts, ARefusedFileChangesNothing) {
  // Each text gets further than the one before: no JSON at all, another format, a version too new,
  // and last a known version whose document has no track.
  const std::pair<std::string, std::string_view> cases[] = {
      {"", notABrindletFile},
      {R"({"format": "other"})", notABrindletFile},
      {R"({"format": "brindlet", "version": 3})", newerBrindletFile},
      {R"({"format": "brindlet", "version": 2, "doc": {"tracks": []}})", damagedBrindletFile},
  };
  for (const auto& [text, refusal] : cases) {
    EditorEngine e(test::startingWith(docWith({hit(4), hit(4)})));
    test::press(e, "Digit7 Digit9 ArrowLeft");
    const TabDocument before = e.doc;
    const int cursor = e.cursor;
    const unsigned revision = e.revision();
    const Expected<std::optional<SavedAudio>> opened = e.openFile(text);
    ASSERT_FALSE(opened) << text;
    EXPECT_EQ(opened.error(), refusal);
    EXPECT_EQ(e.doc, before);
    EXPECT_EQ(e.cursor, cursor);
    // Two digits made one step each, and the arrow made none.
    EXPECT_EQ(e.undoStack.size(), 2u);
    EXPECT_TRUE(e.dirty);
    EXPECT_EQ(e.revision(), revision);
  }
}

TEST(EngineFileTexts, TheFileTextHoldsTheDocumentWithTheSongLinkAndReadsBack) {
  EditorEngine e(test::startingWith(docWith({hit(4), hit(2)})));
  EXPECT_EQ(e.fileText(), serializeDocument(e.doc));
  // The link in the written file must carry the region and speed given here, not just the path.
  e.audioLoaded("/songs/take.mp3", 60, SavedAudio{"/songs/take.mp3", 1, 3.5, 70});
  EXPECT_EQ(e.fileText(), serializeDocument(e.doc, SavedAudio{"/songs/take.mp3", 1, 3.5, 70}));

  EditorEngine other;
  const Expected<std::optional<SavedAudio>> opened = other.openFile(e.fileText());
  ASSERT_TRUE(opened);
  EXPECT_EQ(other.doc, e.doc);
  EXPECT_EQ(*opened, e.savedAudio());
}

TEST(EngineFileTexts, TheTextTabIsTheDocumentsOwn) {
  EditorEngine e(test::startingWith(docWith({hit(4), hit(2)})));
  EXPECT_EQ(e.textTab(), textTab(e.doc));
  test::press(e, "Digit9");
  EXPECT_EQ(e.textTab(), textTab(e.doc));
  // Guards against a text kept from the start: after the key, it must differ from that of the
  // unedited document.
  EXPECT_NE(e.textTab(), textTab(docWith({hit(4), hit(2)})));
}

}  // namespace
}  // namespace brindlet
