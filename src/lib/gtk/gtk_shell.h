// The GTK3 + WebKitGTK shell: one window with one web view whose page comes
// from the asset store over the page scheme, the command bridge, host events,
// the native dialogs, printing and the close guards.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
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
  ~GtkShell() override = default;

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
  // Answers given after the web view let their call's script context go,
  // kept until the page's bridge collects them (see gtk_bridge.h): the
  // number to collect one by, and the answer itself, once.
  std::uint64_t holdAnswer(std::string reply);
  std::optional<std::string> collectAnswer(std::uint64_t number);
  // A page loaded anew collects nothing its former self was owed.
  void dropHeldAnswers() { heldAnswers_.clear(); }
  // Whether a page of this address may call the host.
  bool isAppPage(const char* uri) const;
  void onWindowDestroyed();

 private:
  AppContext* context_ = nullptr;
  HostContext* host_ = nullptr;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::map<std::uint64_t, std::string> heldAnswers_;
  std::uint64_t lastHeld_ = 0;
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
