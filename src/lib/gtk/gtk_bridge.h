// The two sides of the host-call bridge apart from WebKit's reply object, so
// that the tests on the X server can drive them with a script context of
// their own.
#pragma once

#include <jsc/jsc.h>

#include <functional>
#include <string_view>

#include "answer.h"
#include "gtk_shell.h"

namespace brindlet::gtk {

// In the bridge's own script world: forwards the page's calls to the
// message handler and their answers back to the page.
extern const char* const bridgeScript;
// In the page's world: the stand-in for the message handler.
extern const char* const pageScript;

// Where one call's answer goes: a value made in a script context that the
// web view keeps, or an error text.
struct BridgeReply {
  std::function<void(JSCValue*)> value;
  std::function<void(const char*)> error;
};

using CallHandler = std::function<void(std::string_view call, Reply answer)>;

// Answers one call from the page. An answer given while the call's own
// script context still lives is a value in it; one given after the web view
// let that context go is held by the shell, and the reply only says where to
// collect it: the bridge script collects it at once with a second call,
// answered here before this returns, in that call's own context. So the host
// never makes a script context and never keeps one past a call.
void answerHostCall(GtkShell& shell, JSCValue* message, BridgeReply reply, const CallHandler& handle);

}  // namespace brindlet::gtk
