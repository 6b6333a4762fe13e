/*
 * Handles the ipc scheme through which the page calls host commands. handle checks that the
 * request comes from a known window's view with the app origin and answers CORS preflights. It
 * then takes the command name from the path and the body as JSON or raw bytes, and passes an
 * Invocation to routes.dispatch. The reply callback may be called from any thread; it hops to the
 * main thread and finishes the request only while the window still has a view.
 */
#include "ipc_scheme.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/json/read.h"
#include "core/json/write.h"
#include "gobject_ptr.h"
#include "main_thread.h"
#include "origin.h"
#include "scheme_response.h"

namespace vessa::shell::gtk {

namespace {

const char* const plain_text = "text/plain; charset=utf-8";

using Body = std::variant<Json, Bytes>;
using HeldRequest = std::shared_ptr<WebKitURISchemeRequest>;

SchemeReply reply_as(guint status, std::string content_type) {
  // Every reply names the app origin as allowed, so the page at that origin can read responses
  // from this other scheme.
  return {status, std::move(content_type), {{"Access-Control-Allow-Origin", std::string(app_origin)}}};
}

void fail(WebKitURISchemeRequest* request, guint status, std::string text) {
  finish(request, reply_as(status, plain_text), std::move(text));
}

void answer(WebKitURISchemeRequest* request, Answer result) {
  if (auto* json = std::get_if<Json>(&result))
    return finish(request, reply_as(200, "application/json"), write_json(*json));
  if (auto* bytes = std::get_if<Bytes>(&result))
    return finish(request, reply_as(200, "application/octet-stream"), std::move(*bytes));
  // An Answer that holds neither Json nor Bytes is taken as an Error and sent as 400 with its
  // text.
  fail(request, 400, std::move(std::get<Error>(result).text));
}

// The preflight the engine may send before a cross-origin POST.
void allow_preflight(WebKitURISchemeRequest* request) {
  SchemeReply reply = reply_as(204, plain_text);
  reply.headers.emplace_back("Access-Control-Allow-Methods", "POST");
  reply.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
  finish(request, reply, std::string());
}

std::optional<std::string> command_name(std::string_view uri) {
  if (!uri.starts_with(ipc_prefix)) return std::nullopt;
  std::string encoded(uri.substr(ipc_prefix.size()));
  // Only a single non-empty segment names a command. For example, the prefix followed by
  // "open%20file" gives "open file", while anything containing '/', '?' or '#' is rejected.
  // Malformed escapes make the unescape return null, which is rejected too.
  if (encoded.empty() || encoded.find_first_of("/?#") != std::string::npos) return std::nullopt;
  GCharPtr decoded(g_uri_unescape_string(encoded.c_str(), nullptr));
  if (!decoded) return std::nullopt;
  return std::string(decoded.get());
}

Result<std::string> read_all(GInputStream* stream) {
  std::string data;
  if (!stream) return data;
  // The body is read in 64 KiB blocks until end of stream; a null stream, meaning no body, reads
  // as empty.
  char chunk[64 * 1024];
  for (;;) {
    GError* raw_error = nullptr;
    gssize count = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, &raw_error);
    // A negative count comes with a GError, wrapped so that it is freed after its message is
    // copied.
    if (count < 0) return Error{"cannot read the request body: " + std::string(GErrorPtr(raw_error)->message)};
    if (count == 0) return data;
    data.append(chunk, static_cast<std::size_t>(count));
  }
}

Result<Body> read_body(WebKitURISchemeRequest* request, SoupMessageHeaders* headers) {
  const char* type = soup_message_headers_get_content_type(headers, nullptr);
  std::string_view content_type = type ? type : "";
  // Only these two types are accepted; a missing Content-Type header reads as empty and is
  // refused.
  if (content_type != "application/json" && content_type != "application/octet-stream")
    return Error{"unsupported request body type \"" + std::string(content_type) + "\""};

  GPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
  auto text = read_all(stream.get());
  if (!text) return text.error();
  // Octet-stream bodies pass through byte for byte; only JSON bodies are parsed.
  if (content_type == "application/octet-stream") return Body(Bytes(text->begin(), text->end()));
  auto json = read_json(*text);
  // read_json reports a parse failure as a string, which is worked into the error text.
  if (auto* error = std::get_if<std::string>(&json)) return Error{"the request body is " + *error};
  return Body(std::move(std::get<Json>(json)));
}

// Finishes on the main thread, and only while the calling page still exists.
std::function<void(Answer)> reply_to(WebKitURISchemeRequest* request, ShellWindow* window) {
  // The extra reference lets the request outlive handle and be finished later; the shared_ptr
  // drops it when the last copy of the callback goes.
  HeldRequest held(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), g_object_unref);
  return [held, window](Answer result) {
    run_on_main_thread([held, window, result = std::move(result)]() mutable {
      // The window pointer is kept raw; a null web_view() means the page is gone, and the answer
      // is then dropped.
      if (window->web_view()) answer(held.get(), std::move(result));
    });
  };
}

void handle(WebKitURISchemeRequest* request, gpointer data) {
  const auto& routes = *static_cast<const IpcRoutes*>(data);
  ShellWindow* window = routes.caller(webkit_uri_scheme_request_get_web_view(request));
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  // The request is refused unless its view belongs to a known window and an Origin header is
  // present and matches the app origin.
  if (!window || !origin || origin != app_origin) return fail(request, 403, "Forbidden");

  std::string_view method = webkit_uri_scheme_request_get_http_method(request);
  // Preflights are answered before the method check because they carry no command body.
  if (method == "OPTIONS") return allow_preflight(request);
  if (method != "POST") return fail(request, 405, "Only POST is accepted");

  auto command = command_name(webkit_uri_scheme_request_get_uri(request));
  if (!command) return fail(request, 404, "Not a command address");
  auto body = read_body(request, headers);
  if (!body) return fail(request, 400, std::move(body).error().text);

  // The Invocation carries the reply callback, so the dispatcher may answer later and from another
  // thread.
  routes.dispatch({std::move(*command), std::move(*body), window, reply_to(request, window)});
}

}  // namespace

void register_ipc_scheme(WebKitWebContext* context, IpcRoutes routes) {
  auto owned = std::make_unique<IpcRoutes>(std::move(routes));
  // The context owns the routes; the destroy notify deletes them when the scheme handler goes.
  webkit_web_context_register_uri_scheme(context, ipc_scheme, handle, owned.release(), [](gpointer data) {
    std::unique_ptr<IpcRoutes>(static_cast<IpcRoutes*>(data));
  });
}

}  // namespace vessa::shell::gtk
