// Host calls from the page arrive as script messages with a reply: the
// message is the call's JSON text, the reply the answer's JSON text.
#include "bridge.h"
#include "gtk_shell.h"

namespace brindlet::gtk {
namespace {

constexpr const char* handlerName = "brindlet";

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
  gchar* text = jsc_value_to_string(message);
  std::string call(text ? text : "");
  g_free(text);
  JSCContext* js = jsc_value_get_context(message);
  g_object_ref(js);
  webkit_script_message_reply_ref(reply);
  handleBridgeCall(shell.host(), call, [reply, js](Answer answer) {
    std::string json = encodeBridgeAnswer(answer);
    JSCValue* value = jsc_value_new_string(js, json.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  });
  return TRUE;
}

}  // namespace

void installBridge(WebKitUserContentManager* content, GtkShell& shell) {
  g_signal_connect(content, "script-message-with-reply-received::brindlet", G_CALLBACK(onCall), &shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, handlerName, nullptr);
}

}  // namespace brindlet::gtk
