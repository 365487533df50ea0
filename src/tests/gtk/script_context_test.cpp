// The bridge's answers and the script contexts they are made in. The web
// view hands each call over in a context it keeps while calls come, lets it
// go after some idle seconds and makes a new one for the next call; a
// context the host made or kept beside it would be a second script engine,
// which the engine does not bear. Here the page's scripts run in one
// context, and the web view's part is played by the test with contexts of
// its own that it drops as the web view does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gtk_bridge.h"

namespace brindlet::gtk {
namespace {

// Enough of a document for the bridge's scripts: events by type.
constexpr const char* documentStandIn = R"js(
globalThis.window = globalThis;
globalThis.CustomEvent = class { constructor(type, init) { this.type = type; this.detail = init.detail; } };
const listeners = new Map();
globalThis.document = {
  addEventListener(type, listener) { listeners.set(type, [...(listeners.get(type) ?? []), listener]); },
  dispatchEvent(event) { for (const listener of listeners.get(event.type) ?? []) listener(event); return true; },
};
Object.defineProperty(window, 'webkit', { configurable: true, value: { messageHandlers: { brindlet: {
  postMessage: (message) => new Promise((resolve, reject) => hostCall(String(message), resolve, reject)),
} } } });
)js";

struct Bridge {
  GtkShell shell;
  JSCContext* page = jsc_context_new();
  // The web view's context for the values of calls and answers, while it has one.
  JSCContext* messages = nullptr;
  int messageContextsMade = 0;
  std::vector<std::string> calls;
  std::vector<std::string> errors;
  // Answers that come later, as from a dialog.
  std::vector<Reply> waiting;
  bool answerLater = false;
  bool valueOutsideMessageContext = false;

  Bridge() {
    JSCValue* call = jsc_value_new_function(page, "hostCall", G_CALLBACK(onHostCall), this, nullptr,
                                            G_TYPE_NONE, 3, JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
    jsc_context_set_value(page, "hostCall", call);
    g_object_unref(call);
    for (const char* script : {documentStandIn, bridgeScript, pageScript}) run(script);
  }
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;
  ~Bridge() {
    waiting.clear();
    dropMessageContext();
    g_object_unref(page);
  }

  JSCValue* run(const char* script) {
    JSCValue* result = jsc_context_evaluate(page, script, -1);
    JSCException* failure = jsc_context_get_exception(page);
    EXPECT_EQ(failure, nullptr) << (failure ? jsc_exception_get_message(failure) : "");
    return result;
  }
  std::string text(const char* script) {
    JSCValue* value = run(script);
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string out(data ? data : "", size);
    g_bytes_unref(bytes);
    g_object_unref(value);
    return out;
  }
  // The page calls the host and keeps what comes back in `outcome`.
  void pageCalls(const std::string& call) {
    std::string script =
        "globalThis.outcome = 'pending'; window.webkit.messageHandlers.brindlet.postMessage(" + quoted(call) +
        ").then((v) => { outcome = 'value ' + v; }, (e) => { outcome = 'error ' + e.message; });";
    g_object_unref(run(script.c_str()));
  }
  void dropMessageContext() {
    if (messages) g_object_unref(messages);
    messages = nullptr;
  }

  static std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("\\'") : std::string(1, c);
    return out + "'";
  }

  static void onHostCall(JSCValue* message, JSCValue* resolve, JSCValue* reject, gpointer data) {
    auto& bridge = *static_cast<Bridge*>(data);
    if (!bridge.messages) {
      bridge.messages = jsc_context_new();
      ++bridge.messageContextsMade;
    }
    gchar* text = jsc_value_to_string(message);
    bridge.calls.emplace_back(text);
    JSCValue* handed = jsc_value_new_string(bridge.messages, text);
    g_free(text);
    g_object_ref(resolve);
    g_object_ref(reject);
    auto settle = [resolve, reject](bool ok, JSCValue* with) {
      JSCValue* done = jsc_value_function_call(ok ? resolve : reject, JSC_TYPE_VALUE, with, G_TYPE_NONE);
      g_object_unref(done);
      g_object_unref(resolve);
      g_object_unref(reject);
    };
    BridgeReply reply;
    reply.value = [&bridge, settle](JSCValue* value) {
      if (jsc_value_get_context(value) != bridge.messages) bridge.valueOutsideMessageContext = true;
      GBytes* bytes = jsc_value_to_string_as_bytes(value);
      JSCValue* forPage = jsc_value_new_string_from_bytes(bridge.page, bytes);
      g_bytes_unref(bytes);
      settle(true, forPage);
      g_object_unref(forPage);
    };
    reply.error = [&bridge, settle](const char* error) {
      bridge.errors.emplace_back(error);
      JSCValue* forPage = jsc_value_new_string(bridge.page, error);
      settle(false, forPage);
      g_object_unref(forPage);
    };
    answerHostCall(bridge.shell, handed, std::move(reply), [&bridge](std::string_view, Reply answer) {
      if (bridge.answerLater)
        bridge.waiting.push_back(std::move(answer));
      else
        answer(Answer::of(Json(std::string("now"))));
    });
    g_object_unref(handed);
  }
};

TEST(ScriptContext, AnAnswerIsMadeInItsCallsContextWhileTheWebViewKeepsItElseCollectedInTheNextCallsContext) {
  const std::string withNul("text\0with a NUL", 15);
  struct Case {
    const char* name;
    bool later;
    bool contextGoesFirst;
    Answer answer;
    std::string expected;
    int contextsMade;
  };
  const std::vector<Case> cases = {
      {"answered at once", false, false, Answer{}, "value =now", 1},
      {"answered later, the context kept", true, false, Answer::of(Json(std::string("kept"))), "value =kept",
       1},
      {"answered after the context went", true, true, Answer::of(Json(withNul)), "value =" + withNul, 2},
      {"an error after the context went", true, true, Answer::error("the file is gone"),
       R"(value {"error":"the file is gone"})", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bridge bridge;
    bridge.answerLater = c.later;
    bridge.pageCalls(R"({"name":"pick_open","args":{}})");
    if (c.later) {
      ASSERT_EQ(bridge.waiting.size(), 1u);
      EXPECT_EQ(bridge.text("outcome"), "pending");
      if (c.contextGoesFirst) bridge.dropMessageContext();
      bridge.waiting.front()(c.answer);
    }
    EXPECT_EQ(bridge.text("outcome"), c.expected);
    EXPECT_FALSE(bridge.valueOutsideMessageContext) << "an answer made in a context of the host's own";
    EXPECT_EQ(bridge.messageContextsMade, c.contextsMade);
    std::vector<std::string> calls = {R"({"name":"pick_open","args":{}})"};
    if (c.contextGoesFirst) calls.push_back("collect 1");
    EXPECT_EQ(bridge.calls, calls);
    EXPECT_EQ(bridge.errors, c.contextGoesFirst ? std::vector<std::string>{"brindlet-held-answer:1"}
                                                : std::vector<std::string>{});
  }
}

TEST(ScriptContext, AHeldAnswerIsCollectedOnceAndOnlyByTheBridge) {
  Bridge bridge;
  bridge.answerLater = true;
  bridge.pageCalls(R"({"name":"pick_open","args":{}})");
  bridge.dropMessageContext();
  bridge.waiting.front()(Answer::of(Json(std::string("mine"))));
  ASSERT_EQ(bridge.text("outcome"), "value =mine");

  // The page may not send a collect call of its own, not even for an answer still held.
  bridge.shell.holdAnswer("=another's");
  bridge.pageCalls("collect 2");
  EXPECT_EQ(bridge.text("outcome"), "error malformed host call: not a JSON object");
  EXPECT_EQ(bridge.calls.size(), 2u) << "the page's collect call reached the host";

  // Past the bridge, each held answer is given once.
  struct Case {
    const char* call;
    const char* outcome;
  };
  for (const Case& c :
       {Case{"collect 2", "value =another's"}, Case{"collect 2", "error no answer is held under that number"},
        Case{"collect 1", "error no answer is held under that number"}}) {
    SCOPED_TRACE(c.call);
    std::string script = std::string("globalThis.outcome = 'pending'; hostCall('") + c.call +
                         "', (v) => { outcome = 'value ' + v; }, (e) => { outcome = 'error ' + e; });";
    g_object_unref(bridge.run(script.c_str()));
    EXPECT_EQ(bridge.text("outcome"), c.outcome);
  }

  // A page loaded anew is owed nothing.
  std::uint64_t number = bridge.shell.holdAnswer("=for the page that went");
  bridge.shell.dropHeldAnswers();
  EXPECT_EQ(bridge.shell.collectAnswer(number), std::nullopt);
}

}  // namespace
}  // namespace brindlet::gtk
