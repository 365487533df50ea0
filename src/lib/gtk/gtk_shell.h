// The GTK3 + WebKitGTK shell: one window with one web view whose page comes
// from the asset store over the page scheme, the command bridge, host events,
// the native dialogs, printing and the close guards.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "platform.h"
#include "shell.h"

namespace brindlet::gtk {

class GtkShell final : public Shell, public Platform {
 public:
  GtkShell() = default;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;
  ~GtkShell() override;

  // Shell
  Platform& platform() override { return *this; }
  std::optional<std::string> build(AppContext& context, HostContext& host) override;
  int run() override;

  // Platform
  void requestExit(int code) override;
  std::optional<std::string> setTitle(const std::string& title) override;
  std::optional<std::string> printPage() override;
  bool capsLockOn() override;
  void emitEvent(std::string_view name) override;
  std::optional<std::string> environment(const char* name) override;
  int processId() override;
  bool processRunning(int id) override;
  void showFileDialog(FileDialogRequest request,
                      std::function<void(std::optional<std::string>)> done) override;
  void showMessageDialog(MessageDialogRequest request, std::function<void(bool)> done) override;

  // Reached from the toolkit's callbacks.
  AppContext& context() { return *context_; }
  HostContext& host() { return *host_; }
  WebKitWebView* view() { return view_; }
  // The script context in which the web view handed over a host call. The
  // shell watches it and never keeps it: the web view lets it go after some
  // idle seconds, and one that outlived it would be a second script engine
  // beside the one the web view makes next, which the engine does not bear.
  void watchScriptContext(JSCContext* context);
  // The script context in which to make an answer (the caller drops it once
  // the answer is given): the web view's while it keeps one, else a fresh
  // one that goes with the answer, as for a dialog answered after a long wait.
  JSCContext* answerContext();
  // Whether a page of this address may call the host.
  bool isAppPage(const char* uri) const;
  void onWindowDestroyed();

 private:
  AppContext* context_ = nullptr;
  HostContext* host_ = nullptr;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // Cleared by the toolkit when the web view lets the context go.
  JSCContext* watchedContext_ = nullptr;
  int exitCode_ = 0;
  bool exiting_ = false;
};

// Serves the page scheme: assets, and the host calls that answer bytes.
void registerPageScheme(WebKitWebContext* webContext, GtkShell& shell);
// Refuses navigation away from the app, new windows, permissions and the
// default context menu; reloads the page when its process dies.
void installPagePolicies(WebKitWebView* view, GtkShell& shell);
// The script-message handler that carries host calls and their answers.
void installBridge(WebKitUserContentManager* content, GtkShell& shell);

}  // namespace brindlet::gtk
