// The settings file: one JSON object of which the program reads and writes
// only `stringModifiers`. Every other member is carried through untouched, in
// its order, so that what the file held survives each write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "editor/keys/keymap.h"
#include "json/json.h"

namespace brindlet {

struct UserSettings {
  Json object = Json::object();
  friend bool operator==(const UserSettings&, const UserSettings&) = default;
};

// The settings of the file's text. No text, an empty one, text that is not
// JSON and JSON that is not an object all give the empty object.
UserSettings readUserSettings(std::optional<std::string_view> text);

// The string-modifier overrides the engine starts with: the well-formed part
// of `stringModifiers`, none when the member is absent.
std::optional<StringModifiers> settingsOverrides(const UserSettings& settings);

// The file's text with `stringModifiers` set to the overrides (in its place,
// or last when the file had none): two-space JSON without a final newline.
std::string writeUserSettings(const UserSettings& settings, const StringModifiers& overrides);

}  // namespace brindlet
