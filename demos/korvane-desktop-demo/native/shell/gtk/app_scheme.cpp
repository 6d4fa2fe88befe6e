/*
 * Serves the app's own URI scheme from the asset table on the process's single ephemeral web
 * context. register_app_scheme passes the AppContext's address to serve_request, so the context
 * must outlive every request. The scheme is marked secure and CORS-enabled, and downloads are
 * refused. Each request gets either a not-found error or the asset's bytes with their content type
 * and a Content-Security-Policy header.
 */
#include "shell/gtk/app_scheme.hpp"

#include <optional>

#include "shell/core/assets.hpp"
#include "shell/gtk/page_limits.hpp"

namespace korvane::shell {
namespace {

void serve_request(WebKitURISchemeRequest* request, gpointer context) {
  const auto& app = *static_cast<const AppContext*>(context);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  std::optional<ServedAsset> asset;
  // The address is checked first, so serve_asset only ever sees URIs under the app's origin;
  // anything else falls through to not-found.
  if (is_app_address(uri)) asset = serve_asset(app.assets, uri);
  if (!asset) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s is not part of the app", uri);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const gsize size = asset->bytes.size();
  // g_bytes_new copies the data, so the stream does not depend on the asset's storage once this
  // returns.
  GBytes* bytes = g_bytes_new(asset->bytes.data(), size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_content_type(response, std::string(asset->content_type).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy",
                              std::string(CONTENT_SECURITY_POLICY).c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  // WebKit keeps its own references to the response and stream; these unrefs drop only this
  // function's.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

std::string app_prefix() {
  return std::string(APP_ORIGIN) + "/";
}

bool is_app_address(std::string_view uri) {
  // The bare origin also matches; requiring the trailing slash otherwise keeps an address that
  // merely extends the origin's text from matching.
  return uri == APP_ORIGIN || uri.starts_with(app_prefix());
}

WebKitWebContext* app_web_context() {
  // A function-local static is created once, on the first call, and never released, so every
  // caller shares one context for the life of the process.
  static WebKitWebContext* const context = webkit_web_context_new_ephemeral();
  return context;
}

void register_app_scheme(const AppContext& context) {
  WebKitWebContext* web_context = app_web_context();
  const std::string scheme(APP_SCHEME);
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), serve_request,
                                         const_cast<AppContext*>(&context), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  refuse_downloads(web_context);
}

}  // namespace korvane::shell
