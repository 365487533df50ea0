// What every command body may reach: the platform and the one piece of shared
// state.
#pragma once

#include "dirty.h"
#include "platform.h"

namespace brindlet {

struct HostContext {
  Platform& platform;
  Dirty& dirty;
};

}  // namespace brindlet
