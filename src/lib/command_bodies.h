// The command bodies, grouped by what they touch. Each takes its page
// arguments itself, in the contract's order, and answers through `reply`.
#pragma once

#include "answer.h"
#include "host_context.h"
#include "json/json.h"

namespace brindlet {

// Files (file_commands.cpp).
void cmdReadText(HostContext&, const Json& args, Reply& reply);
void cmdWriteText(HostContext&, const Json& args, Reply& reply);
void cmdWriteBytes(HostContext&, const Json& args, Reply& reply);
void cmdReadBytes(HostContext&, const Json& args, Reply& reply);
void cmdSaveResults(HostContext&, const Json& args, Reply& reply);
void cmdRecoveryFiles(HostContext&, const Json& args, Reply& reply);

// Settings (settings_commands.cpp).
void cmdReadSettings(HostContext&, const Json& args, Reply& reply);
void cmdWriteSettings(HostContext&, const Json& args, Reply& reply);

// Dialogs (dialog_commands.cpp).
void cmdPickOpen(HostContext&, const Json& args, Reply& reply);
void cmdPickSave(HostContext&, const Json& args, Reply& reply);
void cmdPickAudio(HostContext&, const Json& args, Reply& reply);
void cmdConfirmDiscard(HostContext&, const Json& args, Reply& reply);

// The window's life and the machine's state (window_commands.cpp).
void cmdQuit(HostContext&, const Json& args, Reply& reply);
void cmdForceQuit(HostContext&, const Json& args, Reply& reply);
void cmdSetDirty(HostContext&, const Json& args, Reply& reply);
void cmdSetTitle(HostContext&, const Json& args, Reply& reply);
void cmdPrintPage(HostContext&, const Json& args, Reply& reply);
void cmdCapsLockState(HostContext&, const Json& args, Reply& reply);
void cmdSelftestKeys(HostContext&, const Json& args, Reply& reply);

}  // namespace brindlet
