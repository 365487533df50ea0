// The document file: a small JSON wrapper around the document tree, with the
// song link while a song is loaded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/model.h"
#include "document/saved_audio.h"
#include "util/expected.h"

namespace brindlet {

inline constexpr std::string_view fileExtension = "brindlet";
inline constexpr std::string_view formatTag = "brindlet";
inline constexpr int formatVersion = 2;

// The three refusals of the reader, shown to the user as they stand.
inline constexpr std::string_view notABrindletFile = "This isn't a Brindlet file";
inline constexpr std::string_view newerBrindletFile = "This file was saved by a newer version of Brindlet";
inline constexpr std::string_view damagedBrindletFile = "This Brindlet file is damaged";

struct ParsedDocument {
  TabDocument doc;
  std::optional<SavedAudio> audio;
};

// The file text: JSON.stringify of the wrapper with two-space indent, and a
// line feed.
std::string serializeDocument(const TabDocument& doc, const std::optional<SavedAudio>& audio = std::nullopt);

// The same wrapper as JSON without white space, which the reader takes as
// well: a quarter of the file text's length, for keeping the work where room
// is scarce (the page's window storage).
std::string serializeDocumentCompact(const TabDocument& doc, const std::optional<SavedAudio>& audio);

// Reads a file text. Fails with one of the three refusals above; a song link
// that does not pass its checks is dropped without a word.
Expected<ParsedDocument> parseDocument(std::string_view text);

// Whether a text that begins with `head` may still be a document file: its
// first character other than JSON white space opens an object, or `head`
// holds none yet. parseDocument refuses any other text as "This isn't a
// Brindlet file", so a caller may refuse it from its first characters.
bool mayBeginDocument(std::string_view head);

}  // namespace brindlet
