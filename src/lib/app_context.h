// What the start-up hands to the shell: the compiled-in configuration and the
// asset store. Built once, on its own thread, before any window exists.
#pragma once

#include "app_config.h"
#include "asset_store.h"

namespace brindlet {

struct AppContext {
  config::WindowConfig window;
  std::string_view productName;
  std::string_view version;
  std::string_view identifier;
  AssetStore assets;
};

AppContext buildAppContext(const AssetRecord& assets);

}  // namespace brindlet
