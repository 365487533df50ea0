/*
 * Carries a host call from JSON text to the dispatcher and its answer back to text. The reply is
 * wrapped before parsing starts, so the routing and the error path share one wrapper and the first
 * answer wins. The two encoders are separate steps for whoever sends the answer.
 */
#include "bridge.h"

#include "commands.h"

namespace brindlet {

namespace {

void routeCall(HostContext& ctx, std::string_view callJson, Reply& reply) {
  Json call;
  if (!parseJson(callJson, call) || !call.isObject())
    return reply(Answer::error("malformed host call: not a JSON object"));
  const Json* name = call.find("name");
  if (!name || !name->isString()) return reply(Answer::error("malformed host call: no command name"));
  // Missing arguments, or ones that aren't an object, count as an empty object; it is static so
  // that the pointer to it outlives the branch.
  static const Json noArgs = Json::object();
  const Json* args = call.find("args");
  if (!args || !args->isObject()) args = &noArgs;
  std::string commandName = name->asString();
  // The reply is copied so that a declined call can still be answered.
  if (!dispatch_command(ctx, commandName, *args, reply)) reply(Answer::error(commandNotFound(commandName)));
}

}  // namespace

void handleBridgeCall(HostContext& ctx, std::string_view callJson, Reply reply) {
  Reply once = answerOnce(std::move(reply));
  try {
    routeCall(ctx, callJson, once);
  } catch (...) {
    // A call too large to read, or any other failure, is answered; it never
    // ends the program.
    try {
      // Dropped by the wrapper if the call was answered before it failed.
      once(Answer::error(failureText(std::current_exception())));
    } catch (...) {
    }
  }
}

std::string encodeBridgeAnswer(const Answer& answer) {
  Json out = Json::object();
  switch (answer.kind) {
    case Answer::Kind::value:
      out.set("ok", answer.value);
      break;
    case Answer::Kind::bytes:
      out.set("error", "this command answers bytes; call it through the byte channel");
      break;
    case Answer::Kind::error:
      out.set("error", answer.text);
      break;
  }
  return writeJson(out, 0);
}

std::string encodeBridgeReply(Answer answer) {
  // The string "hi" goes out as "=hi", while true or an error takes the JSON form.
  if (answer.kind != Answer::Kind::value || !answer.value.isString()) return encodeBridgeAnswer(answer);
  const std::string& text = answer.value.asString();
  std::string reply;
  reply.reserve(text.size() + 1);
  reply += '=';
  reply += text;
  return reply;
}

}  // namespace brindlet
