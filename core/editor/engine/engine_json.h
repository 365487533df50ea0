// The engine's records as the page reads them in JSON.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/engine/engine.h"
#include "json/json.h"

namespace brindlet {

void writeSelectionJson(JsonWriter& w, const std::optional<EntryRange>& selection);
void writeStatusJson(JsonWriter& w, const StatusRecord& status);
void writeEffectJson(JsonWriter& w, const Effect& effect);
void writeEffectsJson(JsonWriter& w, const std::vector<Effect>& effects);
// null without a song.
void writeAudioStateJson(JsonWriter& w, const std::optional<AudioState>& audio);
void writeNoticesJson(JsonWriter& w, const std::vector<std::string>& notices);

}  // namespace brindlet
