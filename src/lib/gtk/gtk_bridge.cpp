// Host calls from the page arrive as script messages with a reply: the
// message is the call's JSON text, the reply the answer's JSON text.
//
// A message handler of the page's own script world would be offered to every
// frame inside the page as well, whatever its origin, and the message says
// nothing of the frame that sent it. So the handler lives in a script world
// of its own, which only the bridge script below enters, and that script is
// injected into the top frame alone, and only while it shows the app's page.
// The page's `window.webkit.messageHandlers.brindlet.postMessage` is a small
// stand-in, also in the top frame alone, that hands each call to the bridge
// script as a DOM event; a frame of another origin can reach neither.
#include <string>

#include "bridge.h"
#include "gtk_shell.h"

namespace brindlet::gtk {
namespace {

constexpr const char* handlerName = "brindlet";
constexpr const char* bridgeWorld = "brindlet-host-bridge";

// In the bridge's own world: forwards each call event to the handler and
// sends the answer back as an event. Detail texts are "<id>:<call>" and
// "<id>:v:<answer JSON>" or "<id>:e:<error text>".
constexpr const char* bridgeScript = R"js((() => {
  const handler = window.webkit.messageHandlers.brindlet;
  const answer = (detail) => document.dispatchEvent(new CustomEvent('brindlet-host-answer', { detail }));
  document.addEventListener('brindlet-host-call', (event) => {
    const text = typeof event.detail === 'string' ? event.detail : '';
    const colon = text.indexOf(':');
    if (colon < 1) return;
    const id = text.slice(0, colon);
    handler.postMessage(text.slice(colon + 1)).then(
      (reply) => answer(`${id}:v:${String(reply)}`),
      (error) => answer(`${id}:e:${error instanceof Error ? error.message : String(error)}`),
    );
  });
})();)js";

// In the page's world: the stand-in for the message handler.
constexpr const char* pageScript = R"js((() => {
  const pending = new Map();
  let next = 0;
  document.addEventListener('brindlet-host-answer', (event) => {
    const text = typeof event.detail === 'string' ? event.detail : '';
    const first = text.indexOf(':');
    const call = pending.get(text.slice(0, first));
    if (!call) return;
    pending.delete(text.slice(0, first));
    const body = text.slice(first + 3);
    if (text.slice(first + 1, first + 3) === 'v:') call.resolve(body);
    else call.reject(new Error(body));
  });
  const brindlet = Object.freeze({
    postMessage(message) {
      return new Promise((resolve, reject) => {
        const id = String(++next);
        pending.set(id, { resolve, reject });
        document.dispatchEvent(new CustomEvent('brindlet-host-call', { detail: `${id}:${String(message)}` }));
      });
    },
  });
  Object.defineProperty(window, 'webkit', {
    value: Object.freeze({ messageHandlers: Object.freeze({ brindlet }) }),
  });
})();)js";

void addTopFrameScript(WebKitUserContentManager* content, const char* source, const char* world,
                       const std::string& appPages) {
  const gchar* const allow[] = {appPages.c_str(), nullptr};
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, allow,
                                               nullptr)
            : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

gboolean onCall(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                gpointer data) {
  auto& shell = *static_cast<GtkShell*>(data);
  if (!shell.view() || !shell.isAppPage(webkit_web_view_get_uri(shell.view()))) {
    webkit_script_message_reply_return_error_message(reply, "host calls come only from the app's page");
    return TRUE;
  }
  if (!jsc_value_is_string(message)) {
    webkit_script_message_reply_return_error_message(reply, "malformed host call: not a text");
    return TRUE;
  }
  shell.watchScriptContext(jsc_value_get_context(message));
  Reply answer;
  try {
    answer = [reply, &shell](Answer a) {
      auto* text = new std::string(encodeBridgeReply(std::move(a)));
      // Taken by its length: a text answer may hold NUL bytes.
      GBytes* bytes = g_bytes_new_with_free_func(
          text->data(), text->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, text);
      JSCContext* js = shell.answerContext();
      JSCValue* value = jsc_value_new_string_from_bytes(js, bytes);
      g_bytes_unref(bytes);
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
      g_object_unref(js);
      webkit_script_message_reply_unref(reply);
    };
  } catch (...) {
    webkit_script_message_reply_return_error_message(reply, "not enough memory");
    return TRUE;
  }
  webkit_script_message_reply_ref(reply);
  gchar* text = jsc_value_to_string(message);
  // The call is read before handleBridgeCall returns; nothing keeps the text.
  handleBridgeCall(shell.host(), text ? std::string_view(text) : std::string_view(), std::move(answer));
  g_free(text);
  return TRUE;
}

}  // namespace

void installBridge(WebKitUserContentManager* content, GtkShell& shell) {
  std::string appPages = std::string(config::pageOrigin) + "/*";
  addTopFrameScript(content, bridgeScript, bridgeWorld, appPages);
  addTopFrameScript(content, pageScript, nullptr, appPages);
  g_signal_connect(content, "script-message-with-reply-received::brindlet", G_CALLBACK(onCall), &shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, handlerName, bridgeWorld);
}

}  // namespace brindlet::gtk
