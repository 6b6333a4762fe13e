/*
 * Picks the catalog endpoint and builds a package's download URL from it. The base is parsed with
 * parse_url and checked by acceptable_base, and then the file name is resolved against it.
 */
#include "core/registry/url.h"

#include <cstdlib>

#include "registry_builtin.h"
#include "core/registry/url_parse.h"

namespace vessa::registry {

namespace {

bool acceptable_base(const Url& url) {
  // The host is compared after parsing, so "LOCALHOST" and "127.1" match too, since parse_host
  // normalises both.
  bool local = url.host == "127.0.0.1" || url.host == "localhost";
  bool scheme = url.scheme == "https" || (url.scheme == "http" && local);
  return scheme && url.host && !url.host->empty() && url.username.empty() && url.password.empty() && !url.query &&
         !url.fragment && url.path_text().ends_with('/');
}

}  // namespace

std::string endpoint() {
  const char* configured = std::getenv("VESSA_REGISTRY_URL");
  return configured ? std::string(configured) : std::string(builtin::default_endpoint);
}

shell::Result<std::string> registry_url(std::string_view base, std::string_view file) {
  auto parsed = parse_url(base);
  if (std::holds_alternative<UrlError>(parsed)) return shell::Error{"插件目录地址无效"};
  const Url& base_url = std::get<Url>(parsed);
  if (!acceptable_base(base_url)) return shell::Error{"插件目录需要 HTTPS 地址并以 / 结尾，本机验收可用 HTTP。"};

  auto resolved = parse_url(file, &base_url);
  if (auto* failure = std::get_if<UrlError>(&resolved)) return shell::Error{failure->description};
  return std::get<Url>(resolved).serialize();
}

}  // namespace vessa::registry
