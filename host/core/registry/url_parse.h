#pragma once
// A URL parser after the URL Standard, for what the catalog endpoint needs:
// absolute http/https URLs and relative references resolved against them.
// Other schemes parse only as far as their scheme; hosts are ASCII names, IPv4
// or IPv6 (names beyond ASCII, which need IDNA, are refused).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vessa::registry {

struct Url {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<std::string> host;  // absent for the schemes parsed only as far as their scheme
  std::optional<std::uint16_t> port;  // absent when it is the scheme's default
  std::vector<std::string> path;      // segments, already percent-encoded
  std::optional<std::string> query;
  std::optional<std::string> fragment;
  std::string opaque;  // the rest of a URL of another scheme

  std::string path_text() const;
  std::string serialize() const;
};

struct UrlError {
  std::string description;
};

// The URL, or the parser's description of why `input` is not one.
std::variant<Url, UrlError> parse_url(std::string_view input, const Url* base = nullptr);

}  // namespace vessa::registry
