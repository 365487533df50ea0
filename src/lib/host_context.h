// What every command body may reach: the platform, the one piece of shared
// state and the compiled-in configuration.
#pragma once

#include "dirty.h"
#include "platform.h"

namespace brindlet {

struct HostContext {
  Platform& platform;
  Dirty& dirty;
};

}  // namespace brindlet
