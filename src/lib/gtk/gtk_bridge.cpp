// Host calls from the page arrive as script messages with a reply: the
// message is the call's JSON text, the reply the answer's text.
//
// A message handler of the page's own script world would be offered to every
// frame inside the page as well, whatever its origin, and the message says
// nothing of the frame that sent it. So the handler lives in a script world
// of its own, which only the bridge script enters, and that script is
// injected into the top frame alone, and only while it shows the app's page.
#include "gtk_bridge.h"

#include <charconv>
#include <memory>
#include <optional>
#include <string>

#include "bridge.h"

namespace brindlet::gtk {
namespace {

constexpr const char* handlerName = "brindlet";
constexpr const char* bridgeWorld = "brindlet-host-bridge";
constexpr std::string_view heldMark = "brindlet-held-answer:";
constexpr std::string_view collectCall = "collect ";

// One call's script context, watched without keeping it: it reads null once
// the web view has let the context go.
class ContextWatch {
 public:
  explicit ContextWatch(JSCContext* context) : context_(context) {
    g_object_add_weak_pointer(G_OBJECT(context_), slot());
  }
  ContextWatch(const ContextWatch&) = delete;
  ContextWatch& operator=(const ContextWatch&) = delete;
  ~ContextWatch() {
    if (context_) g_object_remove_weak_pointer(G_OBJECT(context_), slot());
  }
  JSCContext* get() const { return context_; }

 private:
  gpointer* slot() { return reinterpret_cast<gpointer*>(&context_); }
  JSCContext* context_;
};

void replyWithValue(JSCContext* context, std::string text, const BridgeReply& reply) {
  auto* kept = new std::string(std::move(text));
  // Taken by its length: a text answer may hold NUL bytes.
  GBytes* bytes = g_bytes_new_with_free_func(
      kept->data(), kept->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, kept);
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  reply.value(value);
  g_object_unref(value);
}

// The number of a "collect <number>" call.
std::optional<std::uint64_t> collectNumber(std::string_view call) {
  if (!call.starts_with(collectCall)) return std::nullopt;
  call.remove_prefix(collectCall.size());
  std::uint64_t number = 0;
  const char* end = call.data() + call.size();
  auto [stop, failure] = std::from_chars(call.data(), end, number);
  if (call.empty() || failure != std::errc() || stop != end) return std::nullopt;
  return number;
}

Reply answerFor(GtkShell& shell, JSCValue* message, const BridgeReply& reply) {
  auto watch = std::make_shared<ContextWatch>(jsc_value_get_context(message));
  return [reply, watch, &shell](Answer a) {
    std::string encoded = encodeBridgeReply(std::move(a));
    if (JSCContext* context = watch->get()) {
      g_object_ref(context);
      replyWithValue(context, std::move(encoded), reply);
      g_object_unref(context);
      return;
    }
    std::string where = std::string(heldMark) + std::to_string(shell.holdAnswer(std::move(encoded)));
    reply.error(where.c_str());
  };
}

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
  BridgeReply answer;
  try {
    std::shared_ptr<WebKitScriptMessageReply> kept(webkit_script_message_reply_ref(reply),
                                                   webkit_script_message_reply_unref);
    answer.value = [kept](JSCValue* value) { webkit_script_message_reply_return_value(kept.get(), value); };
    answer.error = [kept](const char* text) {
      webkit_script_message_reply_return_error_message(kept.get(), text);
    };
  } catch (...) {
    webkit_script_message_reply_return_error_message(reply, "not enough memory");
    return TRUE;
  }
  answerHostCall(shell, message, std::move(answer), [&shell](std::string_view call, Reply r) {
    handleBridgeCall(shell.host(), call, std::move(r));
  });
  return TRUE;
}

}  // namespace

void answerHostCall(GtkShell& shell, JSCValue* message, BridgeReply reply, const CallHandler& handle) {
  if (!jsc_value_is_string(message)) return reply.error("malformed host call: not a text");
  gchar* text = jsc_value_to_string(message);
  std::string_view call = text ? std::string_view(text) : std::string_view();
  if (std::optional<std::uint64_t> number = collectNumber(call)) {
    g_free(text);
    std::optional<std::string> held = shell.collectAnswer(*number);
    if (!held) return reply.error("no answer is held under that number");
    try {
      replyWithValue(jsc_value_get_context(message), std::move(*held), reply);
    } catch (...) {
      reply.error("not enough memory");
    }
    return;
  }
  Reply answer;
  try {
    answer = answerFor(shell, message, reply);
  } catch (...) {
    g_free(text);
    return reply.error("not enough memory");
  }
  // The call is read before the handler returns; nothing keeps the text.
  handle(call, std::move(answer));
  g_free(text);
}

void installBridge(WebKitUserContentManager* content, GtkShell& shell) {
  std::string appPages = std::string(config::pageOrigin) + "/*";
  addTopFrameScript(content, bridgeScript, bridgeWorld, appPages);
  addTopFrameScript(content, pageScript, nullptr, appPages);
  g_signal_connect(content, "script-message-with-reply-received::brindlet", G_CALLBACK(onCall), &shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, handlerName, bridgeWorld);
}

}  // namespace brindlet::gtk
