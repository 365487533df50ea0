// Where settings.json lives: the per-user configuration folder named by the
// application identifier, following the XDG base-directory rules.
#pragma once

#include <string>

#include "platform.h"
#include "util/expected.h"

namespace brindlet {

// $XDG_CONFIG_HOME/<id>/settings.json when that variable holds an absolute
// path, else $HOME/.config/<id>/settings.json.
Expected<std::string> settings_path(Platform& platform);

}  // namespace brindlet
