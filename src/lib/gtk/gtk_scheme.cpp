// The page scheme: every request of the page's origin is answered from the
// asset store, decoded afresh, with its Content-Type header; a POST to the
// reserved host-call path runs a host call and answers its raw result.
#include <libsoup/soup.h>

#include <memory>

#include "bridge.h"
#include "commands.h"
#include "gtk_shell.h"
#include "page_serving.h"

namespace brindlet::gtk {
namespace {

void finishWith(WebKitURISchemeRequest* request, int status, const char* reason, std::string body,
                const std::string& contentType) {
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  gsize size = g_bytes_get_size(bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
  webkit_uri_scheme_response_set_content_type(response, contentType.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", contentType.c_str());
  soup_message_headers_append(headers, "Content-Length", std::to_string(size).c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void refuse(WebKitURISchemeRequest* request, const char* why) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, why);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Throws only when memory runs out; the stream is released either way.
std::string readBody(WebKitURISchemeRequest* request) {
  std::string body;
  std::unique_ptr<GInputStream, void (*)(gpointer)> stream(webkit_uri_scheme_request_get_http_body(request),
                                                           g_object_unref);
  if (!stream) return body;
  char buffer[16384];
  for (;;) {
    gssize n = g_input_stream_read(stream.get(), buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0) break;
    body.append(buffer, static_cast<std::size_t>(n));
  }
  return body;
}

// Only the app's own page may call the host. A request from any other origin
// says so in its Origin header (a sandboxed frame's is "null"); WebKit leaves
// the header off a request of the app's own origin, whose Referer then names
// the app's page. A request that names neither is refused.
bool fromAppPage(WebKitURISchemeRequest* request, GtkShell& shell) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  if (!view || !shell.isAppPage(webkit_web_view_get_uri(view))) return false;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (!headers) return false;
  if (const char* origin = soup_message_headers_get_one(headers, "Origin"))
    return std::string_view(origin) == config::pageOrigin;
  return shell.isAppPage(soup_message_headers_get_one(headers, "Referer"));
}

void serveHostCall(WebKitURISchemeRequest* request, GtkShell& shell) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!method || std::string_view(method) != "POST" || !fromAppPage(request, shell))
    return refuse(request, "host calls come only from the app's page");
  std::string body;
  try {
    body = readBody(request);
  } catch (...) {
    return refuse(request, "not enough memory for the host call");
  }
  g_object_ref(request);
  handleBridgeCall(shell.host(), body, [request](Answer answer) {
    switch (answer.kind) {
      case Answer::Kind::bytes:
        finishWith(request, 200, "OK", std::move(answer.text), "application/octet-stream");
        break;
      case Answer::Kind::value:
        finishWith(request, 200, "OK", encodeBridgeAnswer(answer), "application/json");
        break;
      case Answer::Kind::error:
        finishWith(request, 500, "Host Call Failed", std::move(answer.text), "text/plain; charset=utf-8");
        break;
    }
    g_object_unref(request);
  });
}

void onPageRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto& shell = *static_cast<GtkShell*>(data);
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
  std::string host = uri && g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  std::string path = uri ? g_uri_get_path(uri) : "";
  if (uri) g_uri_unref(uri);
  if (std::string(config::pageScheme) + "://" + host != config::pageOrigin)
    return refuse(request, "not the app's origin");
  if (path == hostCallPath) return serveHostCall(request, shell);

  std::optional<ServedAsset> asset = serveAssetRequest(shell.context().assets, path);
  if (!asset) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the asset can't be decoded");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  finishWith(request, 200, "OK", std::move(asset->bytes), asset->contentType);
}

}  // namespace

void registerPageScheme(WebKitWebContext* webContext, GtkShell& shell) {
  std::string scheme(config::pageScheme);
  webkit_web_context_register_uri_scheme(webContext, scheme.c_str(), onPageRequest, &shell, nullptr);
  // Module workers, the audio worklet and fetch need a secure, CORS-enabled origin.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(webContext);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace brindlet::gtk
