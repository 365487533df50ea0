/*
 * Finds a command by a linear search of a fixed table and runs its body under a guard that turns
 * exceptions into error answers. Bodies of both run kinds are called the same way; they differ in
 * when they use the reply.
 */
#include "commands.h"

#include <array>

#include "command_bodies.h"

namespace brindlet {
namespace {

// The array's size must equal the number of rows: a spare row would have an empty name and a null
// body, which a call named "" would reach.
constexpr std::array<HostCommand, 19> table{{
    {"quit", CommandRun::sync, cmdQuit},
    {"pick_open", CommandRun::dialog, cmdPickOpen},
    {"pick_save", CommandRun::dialog, cmdPickSave},
    {"read_text", CommandRun::sync, cmdReadText},
    {"set_dirty", CommandRun::sync, cmdSetDirty},
    {"set_title", CommandRun::sync, cmdSetTitle},
    {"pick_audio", CommandRun::dialog, cmdPickAudio},
    {"read_bytes", CommandRun::sync, cmdReadBytes},
    {"write_text", CommandRun::sync, cmdWriteText},
    {"print_page", CommandRun::sync, cmdPrintPage},
    {"force_quit", CommandRun::sync, cmdForceQuit},
    {"write_bytes", CommandRun::sync, cmdWriteBytes},
    {"save_results", CommandRun::sync, cmdSaveResults},
    {"read_settings", CommandRun::sync, cmdReadSettings},
    {"selftest_keys", CommandRun::sync, cmdSelftestKeys},
    {"write_settings", CommandRun::sync, cmdWriteSettings},
    {"caps_lock_state", CommandRun::sync, cmdCapsLockState},
    {"confirm_discard", CommandRun::dialog, cmdConfirmDiscard},
    {"recovery_files", CommandRun::sync, cmdRecoveryFiles},
}};

}  // namespace

std::span<const HostCommand> hostCommands() { return table; }

bool dispatch_command(HostContext& ctx, std::string_view name, const Json& args, Reply reply) {
  for (const HostCommand& command : table) {
    if (command.name != name) continue;
    // Both copies share one answered flag, so an error can still be sent after the body moved its
    // copy away, and is dropped if the body had already answered.
    Reply once = answerOnce(std::move(reply));
    // A dialog body keeps (moves away) its copy for the dialog's response; a
    // synchronous one has answered before it returns.
    Reply forBody = once;
    try {
      command.body(ctx, args, forBody);
    } catch (...) {
      // Whatever a body throws is its call's error, never the program's end.
      try {
        once(Answer::error(failureText(std::current_exception())));
      } catch (...) {
      }
    }
    // True even after a throw: the call was taken, and false would make the caller add a not-found
    // answer.
    return true;
  }
  return false;
}

std::string commandNotFound(std::string_view name) { return "command " + std::string(name) + " not found"; }

}  // namespace brindlet
