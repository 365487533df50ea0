// quit, force_quit, set_dirty, set_title, print_page, caps_lock_state and
// selftest_keys.
#include "command_bodies.h"
#include "host_args.h"
#include "utf8.h"

namespace brindlet {

// The dirty flag is left alone: if it is set, run_host keeps the recovery copy when the event loop
// ends.
void cmdQuit(HostContext& ctx, const Json&, Reply& reply) {
  ctx.platform.requestExit(0);
  reply(Answer::of(nullptr));
}

// The flag is cleared before the exit is requested, so run_host finds no unsaved work after the
// loop and removes the recovery copy. Otherwise the next start could bring back the work that was
// given up.
void cmdForceQuit(HostContext& ctx, const Json&, Reply& reply) {
  ctx.dirty.set(false);
  ctx.platform.requestExit(0);
  reply(Answer::of(nullptr));
}

// The flag is written only once the argument has proved to be a boolean, so a bad call leaves the
// earlier value standing.
void cmdSetDirty(HostContext& ctx, const Json& json, Reply& reply) {
  Expected<bool> dirty = HostArgs("set_dirty", json).boolean("dirty");
  if (!dirty) return reply(Answer::error(dirty.error()));
  ctx.dirty.set(*dirty);
  reply(Answer::of(nullptr));
}

void cmdSetTitle(HostContext& ctx, const Json& json, Reply& reply) {
  Expected<std::string> title = HostArgs("set_title", json).text("title");
  if (!title) return reply(Answer::error(title.error()));
  // setTitle answers an error text or nothing, so a value here means failure.
  if (auto error = ctx.platform.setTitle(*title)) return reply(Answer::error(*error));
  reply(Answer::of(nullptr));
}

void cmdPrintPage(HostContext& ctx, const Json&, Reply& reply) {
  if (auto error = ctx.platform.printPage()) return reply(Answer::error(*error));
  reply(Answer::of(nullptr));
}

void cmdCapsLockState(HostContext& ctx, const Json&, Reply& reply) {
  reply(Answer::of(ctx.platform.capsLockOn()));
}

// An unset variable and one that is not valid UTF-8 both answer null; one that is set but empty
// answers the empty text.
void cmdSelftestKeys(HostContext& ctx, const Json&, Reply& reply) {
  std::optional<std::string> keys = ctx.platform.environment("BRINDLET_SELFTEST");
  if (!keys || !isValidUtf8(*keys)) return reply(Answer::of(nullptr));
  reply(Answer::of(std::move(*keys)));
}

}  // namespace brindlet
