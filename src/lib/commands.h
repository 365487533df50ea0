// The host commands and the dispatcher that routes a call to one of
// them by its exact name.
#pragma once

#include <span>
#include <string_view>

#include "answer.h"
#include "host_context.h"
#include "json/json.h"

namespace brindlet {

enum class CommandRun {
  // Runs to its answer inside the dispatcher, on the UI thread.
  sync,
  // Shows a native dialog and answers from its response; the UI thread keeps
  // serving other calls meanwhile.
  dialog,
};

struct HostCommand {
  std::string_view name;
  CommandRun run;
  void (*body)(HostContext&, const Json& args, Reply& reply);
};

// The table: the eighteen commands of the contract in its order, then
// recovery_files.
std::span<const HostCommand> hostCommands();

// Routes one call. Answers false, without running anything or calling
// `reply`, when no command has exactly this name (byte for byte).
bool dispatch_command(HostContext& ctx, std::string_view name, const Json& args, Reply reply);

// The not-found answer for a declined call.
std::string commandNotFound(std::string_view name);

}  // namespace brindlet
