/*
 * Completes web view scheme requests without copying the body. The moved-in buffer is wrapped in a
 * GBytes, streamed through a memory input stream, and given the status, content type and extra
 * headers. Both public finish overloads go through finish_with, which holds its stream and
 * response references only until the request is finished.
 */
#include "scheme_response.h"

#include <memory>

#include "gobject_ptr.h"

namespace vessa::shell::gtk {

namespace {

template <class Buffer>
GPtr<GBytes, g_bytes_unref> adopt(Buffer buffer) {
  // The buffer moves to the heap so its data pointer stays fixed while the GBytes refers to it.
  // The free func deletes it when the last GBytes reference drops.
  auto owned = std::make_unique<Buffer>(std::move(buffer));
  const void* data = owned->data();
  gsize size = owned->size();
  return GPtr<GBytes, g_bytes_unref>(g_bytes_new_with_free_func(
      data, size, [](gpointer buffer) { std::unique_ptr<Buffer>(static_cast<Buffer*>(buffer)); }, owned.release()));
}

void finish_with(WebKitURISchemeRequest* request, const SchemeReply& reply, GBytes* body) {
  GPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body));
  GPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body))));
  webkit_uri_scheme_response_set_status(response.get(), reply.status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), reply.content_type.c_str());

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The header map carries the same type as the response. Each pair in reply.headers is appended,
  // so a repeated name adds a second value instead of overriding the first.
  soup_message_headers_replace(headers, "Content-Type", reply.content_type.c_str());
  for (const auto& [name, value] : reply.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership

  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void finish(WebKitURISchemeRequest* request, const SchemeReply& reply, std::string body) {
  finish_with(request, reply, adopt(std::move(body)).get());
}

void finish(WebKitURISchemeRequest* request, const SchemeReply& reply, Bytes body) {
  finish_with(request, reply, adopt(std::move(body)).get());
}

}  // namespace vessa::shell::gtk
