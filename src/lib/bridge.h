// The page's side of a host call arrives as JSON text {"name", "args"}; the
// answer goes back as {"ok": value} or {"error": text}. Raw bytes travel over
// the page scheme's reserved path instead (see page_serving.h).
#pragma once

#include <string>
#include <string_view>

#include "answer.h"
#include "host_context.h"

namespace brindlet {

// Parses one call and dispatches it; a malformed call or an unknown name is
// answered with its error text.
void handleBridgeCall(HostContext& ctx, std::string_view callJson, Reply reply);

// The JSON form of an answer for the script-message reply. Bytes can't travel
// this way; they are answered as an error that says so.
std::string encodeBridgeAnswer(const Answer& answer);

}  // namespace brindlet
