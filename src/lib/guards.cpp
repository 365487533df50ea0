/*
 * Decides whether unsaved changes stop a window close or an exit, and keeps that decision apart
 * from acting on it in applyGuard.
 */
#include "guards.h"

namespace brindlet {

GuardDecision guard_window_close(WindowEvent event, const Dirty& dirty) {
  if (event != WindowEvent::closeRequested || !dirty.get()) return {};
  return {.cancel = true, .sendCloseRequested = true};
}

GuardDecision guard_app_exit(const ExitRequest& request, const Dirty& dirty) {
  // A code of 0 counts too: the optional's presence is tested, not its number.
  if (request.code || !dirty.get()) return {};
  return {.cancel = true, .sendCloseRequested = true};
}

bool applyGuard(HostContext& ctx, GuardDecision decision) {
  if (decision.sendCloseRequested) ctx.platform.emitEvent(closeRequestedEvent);
  return decision.cancel;
}

}  // namespace brindlet
