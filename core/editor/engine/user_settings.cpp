/*
 * Reads the settings text into a JSON object, takes the string-modifier overrides out of it and
 * writes them back into a copy of that object.
 */
#include "editor/engine/user_settings.h"

#include "editor/keys/keymap_json.h"

namespace brindlet {

UserSettings readUserSettings(std::optional<std::string_view> text) {
  UserSettings settings;
  Json parsed;
  // The parsed value is moved in after all three checks pass; otherwise the default empty object
  // stays.
  if (text && parseJson(*text, parsed) && parsed.isObject()) settings.object = std::move(parsed);
  return settings;
}

std::optional<StringModifiers> settingsOverrides(const UserSettings& settings) {
  const Json* member = settings.object.find("stringModifiers");
  if (member == nullptr) return std::nullopt;
  return readStringModifiersJson(*member);
}

namespace {

// Builds two levels of objects: tuning family, then combination, with the slot as the value.
Json modifiersJson(const StringModifiers& overrides) {
  Json::Object families;
  for (const auto& [family, map] : overrides) {
    Json::Object combinations;
    for (const auto& [combination, slot] : map) combinations.emplace_back(combination, Json(slot));
    families.emplace_back(family, Json(std::move(combinations)));
  }
  return Json(std::move(families));
}

}  // namespace

std::string writeUserSettings(const UserSettings& settings, const StringModifiers& overrides) {
  Json object = settings.object;
  object.set("stringModifiers", modifiersJson(overrides));
  return writeJson(object, 2);
}

}  // namespace brindlet
