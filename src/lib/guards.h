// The close guards: a window close or an exit without a code is stopped while
// the page has unsaved changes, and the page is told with "close-requested".
#pragma once

#include <optional>

#include "host_context.h"

namespace brindlet {

inline constexpr const char* closeRequestedEvent = "close-requested";

enum class WindowEvent { closeRequested, other };

// An exit of the event loop: with a code when `quit` or `force_quit` asked for
// it, without one when the last window has gone.
struct ExitRequest {
  std::optional<int> code;
};

struct GuardDecision {
  bool cancel = false;
  bool sendCloseRequested = false;
  friend bool operator==(const GuardDecision&, const GuardDecision&) = default;
};

GuardDecision guard_window_close(WindowEvent event, const Dirty& dirty);
GuardDecision guard_app_exit(const ExitRequest& request, const Dirty& dirty);

// Carries out a decision; answers whether the request is cancelled.
bool applyGuard(HostContext& ctx, GuardDecision decision);

}  // namespace brindlet
