/*
 * Works out a per-user folder from the environment as text alone: nothing is created or looked up
 * on disk, and a relative or empty value counts as unset.
 */
#include "xdg_folder.h"

#include "app_config.h"

namespace brindlet {

Expected<std::string> xdgFolder(Platform& platform, const char* variable, std::string_view underHome) {
  std::string base;
  std::optional<std::string> xdg = platform.environment(variable);
  if (xdg && !xdg->empty() && (*xdg)[0] == '/') {
    // Slashes at the end are trimmed further down, so "/cfg//" gives "/cfg/<app id>".
    base = *xdg;
  } else {
    std::optional<std::string> home = platform.environment("HOME");
    if (!home || home->empty() || (*home)[0] != '/')
      return Failure{"neither " + std::string(variable) + " nor HOME is set"};
    base = *home + "/" + std::string(underHome);
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/" + std::string(config::appIdentifier);
}

}  // namespace brindlet
