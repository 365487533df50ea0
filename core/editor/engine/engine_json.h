// The engine's records as the page reads them in JSON.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/engine/engine.h"
#include "json/json.h"
#include "util/expected.h"

namespace brindlet {

void writeSelectionJson(JsonWriter& w, const std::optional<EntryRange>& selection);
void writeStatusJson(JsonWriter& w, const StatusRecord& status);
void writeEffectJson(JsonWriter& w, const Effect& effect);
void writeEffectsJson(JsonWriter& w, const std::vector<Effect>& effects);
// null without a song.
void writeAudioStateJson(JsonWriter& w, const std::optional<AudioState>& audio);
void writeNoticesJson(JsonWriter& w, const std::vector<std::string>& notices);

// The engine's options as the page gives them: {platform?, modifierOverrides?,
// doc?}, each optional (null counts as absent). A platform other than "mac",
// "windows" or "linux" and a document the reader refuses are refused with the
// reason; the key map is always the built-in one and the clock is the page's.
Expected<EditorOptions> readEditorOptionsJson(const Json& value);

// A reconnect's editing state as the page writes it: an object whose members
// (cursor, duration, metronome, countIn, triplet, tuplet, dirty) are each
// optional, tuplet null for no tuplet mode. Members of the wrong type are
// refused with their name; the values themselves are the engine's to judge.
Expected<EditingState> readEditingStateJson(const Json& value);

}  // namespace brindlet
