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

// The script-message reply of an answer: a text answer is "=" followed by
// the text itself, so that a file's text reaches the page as it is, without
// JSON escaping (a NUL byte would take six characters) and without a JSON
// parse in the page; every other answer is its JSON form, which begins with
// "{". The reply may hold NUL bytes.
std::string encodeBridgeReply(Answer answer);

}  // namespace brindlet
