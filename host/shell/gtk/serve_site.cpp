/*
 * Runs a loopback HTTP server for GET and HEAD. Paths under /registry/ are answered from files in
 * a registry folder, and every other path from the compiled-in interface assets. handle picks the
 * branch by path prefix, and both branches end in respond, so every answer carries no-store and
 * nosniff. serve_site passes the address of its stack Site to the handler. The main loop it then
 * runs keeps that frame alive while requests arrive.
 */
#include "serve_site.h"

#include <fcntl.h>
#include <libsoup/soup.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "core/app/assets.h"
#include "gobject_ptr.h"

namespace vessa::shell {

namespace {

using gtk::GCharPtr;
using gtk::GErrorPtr;
using gtk::GPtr;

constexpr std::string_view registry_prefix = "/registry/";
// Registry files over 16 MiB are refused as not found instead of being read in full.
constexpr std::size_t registry_file_limit = 16 * 1024 * 1024;
const char* const plain_text = "text/plain; charset=utf-8";

struct Site {
  const std::vector<Asset>& assets;
  std::filesystem::path registry;
};

void respond(SoupServerMessage* message, guint status, const char* content_type, std::string_view body) {
  soup_server_message_set_status(message, status, nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  // SOUP_MEMORY_COPY copies the body, since the views passed in may point at temporaries that end
  // when respond returns.
  soup_server_message_set_response(message, content_type, SOUP_MEMORY_COPY, body.data(), body.size());
}

void not_found(SoupServerMessage* message) { respond(message, SOUP_STATUS_NOT_FOUND, plain_text, "Not found"); }

const char* registry_type(const std::filesystem::path& name) {
  auto extension = name.extension();
  if (extension == ".json") return "application/json";
  if (extension == ".js") return "text/javascript; charset=utf-8";
  if (extension == ".txt" || extension == ".md") return plain_text;
  return "application/octet-stream";
}

struct OpenFile {
  explicit OpenFile(int descriptor) : fd(descriptor) {}
  OpenFile(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
  int fd;
};

// A regular file directly inside the folder; never a link, never a path.
std::optional<std::string> read_registry_file(const std::filesystem::path& folder, std::string_view encoded) {
  // "/" is listed as illegal, so an encoded slash ("%2F") makes the unescape return null and ends
  // in not found.
  GCharPtr decoded(g_uri_unescape_string(std::string(encoded).c_str(), "/"));
  if (!decoded) return std::nullopt;
  std::string_view name = decoded.get();
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) return std::nullopt;

  // O_NOFOLLOW makes open fail when the name is a symbolic link. fstat on the open descriptor then
  // rejects directories and devices without a second lookup by name.
  OpenFile file{::open((folder / name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  struct stat info {};
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;

  std::string data;
  char chunk[64 * 1024];
  // Reads until end of file, where count is 0. A read error, or growth past the limit, drops the
  // whole file. Example: a 17 MiB file fills 256 chunks of 64 KiB, exactly 16 MiB, and the next
  // chunk would exceed the limit.
  for (ssize_t count; (count = ::read(file.fd, chunk, sizeof chunk)) != 0;) {
    if (count < 0 || data.size() + static_cast<std::size_t>(count) > registry_file_limit) return std::nullopt;
    data.append(chunk, static_cast<std::size_t>(count));
  }
  return data;
}

void serve_registry(const Site& site, SoupServerMessage* message, std::string_view name) {
  auto data = read_registry_file(site.registry, name);
  if (!data) return not_found(message);
  // The type comes from the extension of the name as sent, before unescaping.
  respond(message, SOUP_STATUS_OK, registry_type(std::string(name)), *data);
}

void serve_asset(const Site& site, SoupServerMessage* message, std::string_view path) {
  const Asset* asset = find_asset(site.assets, path == "/" ? "/index.html" : path);
  if (!asset) return not_found(message);
  try {
    // inflate may throw, and its message becomes the body of a 500 answer.
    respond(message, SOUP_STATUS_OK, std::string(asset->mime_type).c_str(), inflate(*asset));
  } catch (const std::exception& error) {
    respond(message, SOUP_STATUS_INTERNAL_SERVER_ERROR, plain_text, error.what());
  }
}

void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
  const auto& site = *static_cast<const Site*>(data);
  std::string_view method = soup_server_message_get_method(message);
  if (method != "GET" && method != "HEAD") {
    soup_message_headers_replace(soup_server_message_get_response_headers(message), "Allow", "GET, HEAD");
    return respond(message, SOUP_STATUS_METHOD_NOT_ALLOWED, plain_text, "Only GET and HEAD are accepted");
  }
  std::string_view target = path;
  if (target.starts_with(registry_prefix)) return serve_registry(site, message, target.substr(registry_prefix.size()));
  serve_asset(site, message, target);
}

std::uint16_t listening_port(SoupServer* server) {
  GSList* uris = soup_server_get_uris(server);
  // Zero when the server reports no listening address. With port 0 requested, this reads back the
  // port the system picked.
  std::uint16_t port = uris ? static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data))) : 0;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  return port;
}

}  // namespace

std::optional<Error> serve_site(const std::vector<Asset>& assets, const std::filesystem::path& registry,
                                std::uint16_t port) {
  Site site{assets, registry};
  GPtr<SoupServer> server(soup_server_new("server-header", "vessa-markdown-preview", nullptr));
  soup_server_add_handler(server.get(), nullptr, handle, &site, nullptr);
  GError* raw_error = nullptr;
  if (!soup_server_listen_local(server.get(), port, SOUP_SERVER_LISTEN_IPV4_ONLY, &raw_error))
    return Error{GErrorPtr(raw_error)->message};

  // Flushed at once, since the loop below then blocks.
  std::printf("Vessa Markdown preview: http://127.0.0.1:%u/\n", listening_port(server.get()));
  std::fflush(stdout);
  GPtr<GMainLoop, g_main_loop_unref> loop(g_main_loop_new(nullptr, FALSE));
  g_main_loop_run(loop.get());
  return std::nullopt;
}

}  // namespace vessa::shell
