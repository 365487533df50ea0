// The web-view application shell as the start-up drives it: open the display,
// build the window with its web view and page, run the event loop. The GTK
// build implements it in gtk/.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app_context.h"
#include "host_context.h"

namespace brindlet {

class Shell {
 public:
  virtual ~Shell() = default;
  virtual Platform& platform() = 0;
  // Creates the window, its web view and the page load; answers the reason
  // when it can't.
  virtual std::optional<std::string> build(AppContext& context, HostContext& host) = 0;
  // Runs the event loop until an exit is requested; answers the exit code.
  virtual int run() = 0;
};

// Connects to the display; nothing (and the reason in `error`) when there is none.
std::unique_ptr<Shell> openShell(std::string& error);

}  // namespace brindlet
