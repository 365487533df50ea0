// What the page may not do: leave the app's origin, open windows, get
// permissions or show the default context menu (its Reload would drop unsaved
// work). A dead page process gets the start page again, which brings back
// the work the page kept in its window storage.
#include "gtk_shell.h"

namespace brindlet::gtk {
namespace {

bool allowedAddress(GtkShell& shell, const char* uri) {
  if (!uri) return false;
  std::string_view u(uri);
  return shell.isAppPage(uri) || u == "about:blank" || u == "about:srcdoc";
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
  auto& shell = *static_cast<GtkShell*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      if (allowedAddress(shell, webkit_uri_request_get_uri(request)))
        webkit_policy_decision_use(decision);
      else
        webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      // Nothing is downloaded to disk behind the host's back.
      if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean onPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return TRUE;
}

void onProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto& shell = *static_cast<GtkShell*>(data);
  // The title of the page that is gone no longer holds; the page shown
  // again sets its own once it has brought back the work it kept. The
  // unsaved flag stays: it guards the close until the page says otherwise.
  shell.setTitle(std::string(shell.context().window.title));
  webkit_web_view_load_uri(view, std::string(shell.context().window.startPage).c_str());
}

}  // namespace

void installPagePolicies(WebKitWebView* view, GtkShell& shell) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), &shell);
  g_signal_connect(view, "create", G_CALLBACK(onCreate), &shell);
  g_signal_connect(view, "permission-request", G_CALLBACK(onPermission), &shell);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(onProcessTerminated), &shell);
#ifdef NDEBUG
  g_signal_connect(view, "context-menu", G_CALLBACK(onContextMenu), &shell);
#else
  (void)onContextMenu;
#endif
}

}  // namespace brindlet::gtk
