// The per-user folders of the XDG base-directory rules, named by the
// application identifier.
#pragma once

#include <string>
#include <string_view>

#include "platform.h"
#include "util/expected.h"

namespace brindlet {

// $<variable>/<app id> when that variable holds an absolute path, else
// $HOME/<underHome>/<app id>; a failure names `variable`.
Expected<std::string> xdgFolder(Platform& platform, const char* variable, std::string_view underHome);

}  // namespace brindlet
