#include "gtk_shell.h"

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string_view>

#include "guards.h"
#include "json/json.h"

namespace brindlet {

std::unique_ptr<Shell> openShell(std::string& error) {
  // The web process's script engine collects once its heap has grown by half
  // of what its last collection kept, not by up to three times as much: the
  // page keeps the layout of the whole score (a few hundred MiB for a long
  // one) and an edit that moves lines lays a share of it out anew, so the
  // web process grew to six or seven times what the page holds before it
  // collected (2.4 GiB over 20,000 edits of a score of 1,000 bars, 1.1 GiB
  // with this). The web process takes the host's environment when it
  // starts; a value the user set stays.
  g_setenv("JSC_heapGrowthMaxIncrease", "0.5", FALSE);
  if (!gtk_init_check(nullptr, nullptr)) {
    error = "no display could be opened (is DISPLAY set?)";
    return nullptr;
  }
  // GTK takes the user's locale for everything; numbers are read and written
  // the same way everywhere.
  std::setlocale(LC_NUMERIC, "C");
  return std::make_unique<gtk::GtkShell>();
}

namespace gtk {
namespace {

gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
  auto& shell = *static_cast<GtkShell*>(data);
  GuardDecision decision = guard_window_close(WindowEvent::closeRequested, shell.host().dirty);
  return applyGuard(shell.host(), decision) ? TRUE : FALSE;
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<GtkShell*>(data)->dropHeldAnswers();
}

void onDestroy(GtkWidget*, gpointer data) { static_cast<GtkShell*>(data)->onWindowDestroyed(); }

}  // namespace

std::uint64_t GtkShell::holdAnswer(std::string reply) {
  heldAnswers_.emplace(++lastHeld_, std::move(reply));
  return lastHeld_;
}

std::optional<std::string> GtkShell::collectAnswer(std::uint64_t number) {
  auto held = heldAnswers_.find(number);
  if (held == heldAnswers_.end()) return std::nullopt;
  std::string reply = std::move(held->second);
  heldAnswers_.erase(held);
  return reply;
}

bool GtkShell::isAppPage(const char* uri) const {
  if (!uri) return false;
  std::string_view u(uri);
  std::string prefix = std::string(config::pageOrigin) + "/";
  return u.substr(0, prefix.size()) == prefix;
}

std::optional<std::string> GtkShell::build(AppContext& context, HostContext& host) {
  context_ = &context;
  host_ = &host;

  WebKitWebContext* webContext = webkit_web_context_get_default();
  if (!webContext) return std::string("the web view's context could not be made");
  registerPageScheme(webContext, *this);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  installBridge(content, *this);

  // The page is the program's own: its song may start without a key press in
  // the same moment, as when the song player rebuilds its media element after
  // the machine slept or the audio devices changed.
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webContext, "user-content-manager",
                              content, "website-policies", policies, nullptr));
  g_object_unref(policies);
  g_object_unref(content);
  if (!view) return std::string("the web view could not be made");
  view_ = WEBKIT_WEB_VIEW(view);

  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings,
#ifdef NDEBUG
                                              FALSE
#else
                                              TRUE
#endif
  );
  installPagePolicies(view_, *this);
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), this);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  window_ = GTK_WINDOW(window);
  gtk_widget_set_name(window, std::string(context.window.label).c_str());
  gtk_window_set_role(window_, std::string(context.window.label).c_str());
  gtk_window_set_title(window_, std::string(context.window.title).c_str());
  gtk_window_set_default_size(window_, static_cast<int>(context.window.width),
                              static_cast<int>(context.window.height));
  gtk_window_set_resizable(window_, context.window.resizable);
  g_signal_connect(window, "delete-event", G_CALLBACK(onDeleteEvent), this);
  g_signal_connect(window, "destroy", G_CALLBACK(onDestroy), this);
  gtk_container_add(GTK_CONTAINER(window), view);

  webkit_web_view_load_uri(view_, std::string(context.window.startPage).c_str());
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(view);
  return std::nullopt;
}

int GtkShell::run() {
  gtk_main();
  return exitCode_;
}

void GtkShell::requestExit(int code) {
  if (exiting_) return;
  exiting_ = true;
  exitCode_ = code;
  gtk_main_quit();
}

void GtkShell::onWindowDestroyed() {
  window_ = nullptr;
  view_ = nullptr;
  if (exiting_) return;
  // The last window has gone: an exit without a code, which the guard may stop.
  GuardDecision decision = guard_app_exit(ExitRequest{}, host_->dirty);
  if (!applyGuard(*host_, decision)) requestExit(0);
}

std::optional<std::string> GtkShell::setTitle(const std::string& title) {
  if (!window_) return std::string("the window is gone");
  if (title.find('\0') != std::string::npos) return std::string("the title contains a NUL character");
  gtk_window_set_title(window_, title.c_str());
  return std::nullopt;
}

std::optional<std::string> GtkShell::printPage() {
  if (!view_ || !isAppPage(webkit_web_view_get_uri(view_))) return std::string("there is no page to print");
  // The page's own print function opens the web view's print window with the
  // page's print rules; it runs after this call has been answered.
  webkit_web_view_evaluate_javascript(view_, "window.print()", -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
  return std::nullopt;
}

bool GtkShell::capsLockOn() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  return gdk_keymap_get_caps_lock_state(gdk_keymap_get_for_display(display));
}

void GtkShell::emitEvent(std::string_view name) {
  if (!view_) return;
  std::string literal;
  appendJsonString(literal, name);
  std::string script =
      "if (typeof window.__brindletHostEvent === 'function') "
      "window.__brindletHostEvent(" +
      literal + ", null);";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

std::optional<std::string> GtkShell::environment(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

int GtkShell::processId() { return static_cast<int>(::getpid()); }

namespace {

// The executable a process runs, without the mark the system adds once the
// file was replaced (a rebuilt or updated program still running).
std::string executableOf(const std::string& process) {
  std::string target(4096, '\0');
  ssize_t n = ::readlink(("/proc/" + process + "/exe").c_str(), target.data(), target.size());
  if (n <= 0) return std::string();
  target.resize(static_cast<std::size_t>(n));
  constexpr std::string_view replaced = " (deleted)";
  if (target.ends_with(replaced)) target.resize(target.size() - replaced.size());
  return target;
}

}  // namespace

// A process of this program: a process id that an unrelated program took
// over after ours ended does not count.
bool GtkShell::processRunning(int id) {
  if (id <= 0) return false;
  std::string own = executableOf("self");
  return !own.empty() && executableOf(std::to_string(id)) == own;
}

}  // namespace gtk
}  // namespace brindlet
