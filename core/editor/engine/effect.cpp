/*
 * Keeps a fixed table with one row per effect: its type, its text name and an optional further
 * text, null where there is none.
 */
#include "editor/engine/effect.h"

namespace brindlet {

// The text can differ from the enumerator: newDocument is "new", a reserved word in C++.
const std::array<EffectTypeRow, 15> effectTypes = {{
    {EffectType::palette, "palette", nullptr},
    {EffectType::togglePlay, "togglePlay", "fromEntry"},
    {EffectType::print, "print", nullptr},
    {EffectType::save, "save", "as"},
    {EffectType::open, "open", nullptr},
    {EffectType::newDocument, "new", nullptr},
    {EffectType::loadAudio, "loadAudio", nullptr},
    {EffectType::audioPlay, "audioPlay", "from"},
    {EffectType::audioPause, "audioPause", nullptr},
    {EffectType::audioSeek, "audioSeek", "to"},
    {EffectType::reconnectAudio, "reconnectAudio", nullptr},
    {EffectType::exportGp, "exportGp", nullptr},
    {EffectType::exportText, "exportText", nullptr},
    {EffectType::help, "help", nullptr},
    {EffectType::saveSettings, "saveSettings", nullptr},
}};

// The enum value is the index, so rows must stay in the enum's order.
const EffectTypeRow& effectTypeRow(EffectType type) { return effectTypes[static_cast<std::size_t>(type)]; }

}  // namespace brindlet
