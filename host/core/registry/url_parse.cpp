/*
 * Parses URL text into a Url, either on its own or as a reference against a base. parse_url cleans
 * the input and reads a scheme if there is one. Other schemes keep their text as an opaque body.
 * http and https go to parse_authority, or to parse_relative when the base shares the scheme and
 * no "//" follows. parse_authority splits off userinfo, host and port. parse_host handles
 * bracketed IPv6, percent-decoding, lower-casing and IPv4 forms. parse_tail then splits off
 * fragment, query and path, and append_path folds dot segments as it goes.
 */
#include "core/registry/url_parse.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/registry/url_ipv6.h"

namespace vessa::registry {

namespace {

using Failure = UrlError;
using EncodeSet = bool (*)(unsigned char);

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_slash(char c) { return c == '/' || c == '\\'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only http and https have a default port, which is also what special() tests.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return std::nullopt;
}

// The percent-encode sets, each a superset of the one before it.
bool c0_control(unsigned char c) { return c < 0x20 || c > 0x7e; }
bool fragment_set(unsigned char c) { return c0_control(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`'; }
bool query_set(unsigned char c) { return c0_control(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>'; }
bool special_query_set(unsigned char c) { return query_set(c) || c == '\''; }
bool path_set(unsigned char c) { return query_set(c) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}'; }
bool userinfo_set(unsigned char c) {
  return path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || c == '[' || c == '\\' ||
         c == ']' || c == '|';
}

// Example: with path_set a space becomes "%20", while bytes outside the set are copied as they
// are.
std::string percent_encode(std::string_view text, EncodeSet encode) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (!encode(byte)) {
      out += c;
      continue;
    }
    out += '%';
    out += hex[byte >> 4];
    out += hex[byte & 0x0f];
  }
  return out;
}

// Returns -1 for a non-hex character, which lets percent_decode leave a malformed escape as
// literal text.
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  c = lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Example: "a%41" decodes to "aA", while "%4" and "%zz" stay as written.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Leading and trailing C0 controls and spaces go, tabs and newlines anywhere.
std::string preprocess(std::string_view input) {
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) input.remove_prefix(1);
  while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  std::string out;
  for (char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

// Where the scheme's colon is, if the input starts with a scheme.
std::optional<std::size_t> scheme_colon(std::string_view text) {
  // Example: "https:x" gives 5, while "a b:c" and a text with no colon give nullopt. "h:80" also
  // reads as scheme "h".
  if (text.empty() || !is_alpha(text[0])) return std::nullopt;
  for (std::size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == ':') return i;
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  return std::nullopt;
}

// One IPv4 part: decimal, 0x hexadecimal or 0-led octal.
std::optional<std::uint64_t> ipv4_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int radix = 10;
  // Example: "0x1A" is 26, "010" is 8 and "10" is 10. A bare "0x" leaves no digits and reads as 0.
  if (text.size() >= 2 && text[0] == '0' && lower(text[1]) == 'x') {
    radix = 16;
    text.remove_prefix(2);
  } else if (text.size() >= 2 && text[0] == '0') {
    radix = 8;
    text.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : text) {
    int digit = hex_value(c);
    if (digit < 0 || digit >= radix) return std::nullopt;
    // Saturates: anything past 32 bits is out of range anyway.
    value = std::min<std::uint64_t>(value * radix + digit, std::uint64_t{1} << 40);
  }
  return value;
}

std::vector<std::string_view> dot_parts(std::string_view host) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t dot; (dot = host.find('.', start)) != std::string_view::npos; start = dot + 1) {
    parts.push_back(host.substr(start, dot - start));
  }
  parts.push_back(host.substr(start));
  // A single trailing dot is dropped: "a.b." gives "a" and "b", but "a.b.." keeps one empty part.
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  return parts;
}

bool ends_in_number(std::string_view host) {
  std::string_view last = dot_parts(host).back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_digit)) return true;
  return ipv4_number(last).has_value();
}

std::variant<std::string, Failure> parse_ipv4(std::string_view host) {
  std::vector<std::string_view> parts = dot_parts(host);
  if (parts.size() > 4) return Failure{"invalid IPv4 address"};
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    auto number = ipv4_number(part);
    if (!number) return Failure{"invalid IPv4 address"};
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    // Every number but the last must fit in one byte.
    if (numbers[i] > 255) return Failure{"invalid IPv4 address"};
  }
  std::uint64_t address = numbers.back();
  if (address >= std::uint64_t{1} << (8 * (5 - numbers.size()))) return Failure{"invalid IPv4 address"};
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!text.empty()) text += '.';
    text += std::to_string((address >> shift) & 0xff);
  }
  return text;
}

bool forbidden_domain_char(unsigned char c) {
  static constexpr std::string_view forbidden = " #%/:<>?@[\\]^|";
  return c <= 0x20 || c == 0x7f || forbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

std::variant<std::string, Failure> parse_host(std::string_view input) {
  if (input.empty()) return Failure{"empty host"};
  if (input.front() == '[') {
    // Only text wrapped in brackets as a whole is tried as IPv6.
    auto address = input.ends_with(']') ? parse_ipv6(input.substr(1, input.size() - 2)) : std::nullopt;
    if (!address) return Failure{"invalid IPv6 address"};
    return std::move(*address);
  }
  // Decoding comes first, so an encoded forbidden character such as "%2F" is still refused below.
  std::string domain = percent_decode(input);
  for (char& c : domain) {
    auto byte = static_cast<unsigned char>(c);
    // Non-ASCII names would need IDNA processing, which this parser leaves out.
    if (byte >= 0x80) return Failure{"invalid international domain name"};
    if (forbidden_domain_char(byte)) return Failure{"invalid domain character"};
    c = lower(c);
  }
  if (domain.empty()) return Failure{"empty host"};
  if (ends_in_number(domain)) return parse_ipv4(domain);
  return domain;
}

std::variant<std::optional<std::uint16_t>, Failure> parse_port(std::string_view text, std::string_view scheme) {
  // An empty port after the colon, as in "h:", means no port.
  if (text.empty()) return std::optional<std::uint16_t>{};
  std::uint32_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) return Failure{"invalid port number"};
    value = value * 10 + (c - '0');
    if (value > 65535) return Failure{"invalid port number"};
  }
  auto port = static_cast<std::uint16_t>(value);
  return port == default_port(scheme) ? std::nullopt : std::optional(port);
}

bool single_dot(std::string_view segment) { return segment == "." || segment == "%2e" || segment == "%2E"; }

bool double_dot(std::string_view segment) {
  // Lengths 2, 4 and 6 are the only ones ".." or its "%2e" spellings can have.
  if (segment.size() != 2 && segment.size() != 4 && segment.size() != 6) return false;
  std::string folded;
  for (char c : segment) folded += lower(c);
  return folded == ".." || folded == ".%2e" || folded == "%2e." || folded == "%2e%2e";
}

// The path state: `text` runs up to the query or fragment, its segments are
// appended to `url.path` with dot segments resolved.
void append_path(Url& url, std::string_view text) {
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find_first_of("/\\", start);
    bool last = end == std::string_view::npos;
    // Each segment is percent-encoded before the dot tests; '%' is not in path_set, so "%2e"
    // reaches them intact.
    std::string segment = percent_encode(text.substr(start, last ? text.npos : end - start), path_set);
    // Example: with path a, b, appending "../x" pops b and gives a, x. A trailing ".." or "."
    // pushes an empty segment, so the path still ends in "/".
    if (double_dot(segment)) {
      if (!url.path.empty()) url.path.pop_back();
      if (last) url.path.emplace_back();
    } else if (single_dot(segment)) {
      if (last) url.path.emplace_back();
    } else {
      url.path.push_back(std::move(segment));
    }
    if (last) return;
    start = end + 1;
  }
}

// Path (after one leading slash is dropped by the caller), query and fragment.
void parse_tail(Url& url, std::string_view text, bool with_path) {
  // The fragment is cut first, so a "?" inside it stays part of the fragment.
  std::size_t hash = text.find('#');
  if (hash != std::string_view::npos) {
    url.fragment = percent_encode(text.substr(hash + 1), fragment_set);
    text = text.substr(0, hash);
  }
  std::size_t question = text.find('?');
  if (question != std::string_view::npos) {
    url.query = percent_encode(text.substr(question + 1), special_query_set);
    text = text.substr(0, question);
  }
  // Without a path, only the query and fragment change, as for references that start with "?" or
  // "#".
  if (with_path) append_path(url, text);
}

std::string_view drop_one_slash(std::string_view text) {
  // The path state starts after the slash that follows the host; without this, "/a" would give an
  // empty first segment.
  if (!text.empty() && is_slash(text.front())) text.remove_prefix(1);
  return text;
}

// After "scheme://": userinfo, host, port, then the rest.
std::variant<Url, Failure> parse_authority(std::string scheme, std::string_view text) {
  Url url;
  url.scheme = std::move(scheme);
  std::size_t end = text.find_first_of("/\\?#");
  std::string_view authority = text.substr(0, end);
  std::string_view rest = end == std::string_view::npos ? std::string_view() : text.substr(end);

  // The last "@" ends the userinfo, so an earlier "@" is part of it and gets percent-encoded.
  std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    std::string_view userinfo = authority.substr(0, at);
    std::size_t colon = userinfo.find(':');
    url.username = percent_encode(userinfo.substr(0, colon), userinfo_set);
    if (colon != std::string_view::npos) url.password = percent_encode(userinfo.substr(colon + 1), userinfo_set);
    authority = authority.substr(at + 1);
  }

  std::size_t colon = std::string_view::npos;
  bool in_brackets = false;
  // A colon inside brackets belongs to an IPv6 address, not to the port.
  for (std::size_t i = 0; i < authority.size() && colon == std::string_view::npos; ++i) {
    if (authority[i] == '[') in_brackets = true;
    if (authority[i] == ']') in_brackets = false;
    if (authority[i] == ':' && !in_brackets) colon = i;
  }
  auto host = parse_host(authority.substr(0, colon));
  if (auto* failure = std::get_if<Failure>(&host)) return std::move(*failure);
  url.host = std::move(std::get<std::string>(host));
  if (colon != std::string_view::npos) {
    auto port = parse_port(authority.substr(colon + 1), url.scheme);
    if (auto* failure = std::get_if<Failure>(&port)) return std::move(*failure);
    url.port = std::get<std::optional<std::uint16_t>>(port);
  }
  parse_tail(url, drop_one_slash(rest), true);
  return url;
}

std::string_view skip_slashes(std::string_view text) {
  while (!text.empty() && is_slash(text.front())) text.remove_prefix(1);
  return text;
}

// A reference without its own authority, resolved against an http(s) base.
std::variant<Url, Failure> parse_relative(std::string_view text, const Url& base) {
  // Two leading slashes start a new authority under the base's scheme.
  if (text.size() >= 2 && is_slash(text[0]) && is_slash(text[1])) {
    return parse_authority(base.scheme, skip_slashes(text));
  }
  Url url = base;
  url.fragment.reset();
  // An empty reference gives the base without its fragment.
  if (text.empty()) return url;
  if (text.front() == '#') {
    // A fragment-only reference keeps the base's path and query.
    parse_tail(url, text, false);
    return url;
  }
  url.query.reset();
  if (text.front() == '?') {
    parse_tail(url, text, false);
  } else if (is_slash(text.front())) {
    url.path.clear();
    parse_tail(url, text.substr(1), true);
  } else {
    // A plain name replaces the base's last segment: against /p/, whose last segment is empty, "a"
    // gives /p/a.
    if (!url.path.empty()) url.path.pop_back();
    parse_tail(url, text, true);
  }
  return url;
}

bool special(std::string_view scheme) { return default_port(scheme).has_value(); }

}  // namespace

// Each segment is preceded by "/", so an empty path gives "" and a path of one empty segment gives
// "/".
std::string Url::path_text() const {
  std::string text;
  for (const std::string& segment : path) text += "/" + segment;
  return text;
}

std::string Url::serialize() const {
  std::string text = scheme + ":";
  // Without a host, the URL is the scheme followed by its opaque body.
  if (!host) return text + opaque;
  text += "//";
  // Userinfo is written only when either part is non-empty.
  if (!username.empty() || !password.empty()) {
    text += username;
    if (!password.empty()) text += ":" + password;
    text += "@";
  }
  text += *host;
  if (port) text += ":" + std::to_string(*port);
  text += path_text();
  if (query) text += "?" + *query;
  if (fragment) text += "#" + *fragment;
  return text;
}

std::variant<Url, UrlError> parse_url(std::string_view input, const Url* base) {
  std::string text = preprocess(input);
  if (auto colon = scheme_colon(text)) {
    std::string scheme;
    for (char c : std::string_view(text).substr(0, *colon)) scheme += lower(c);
    std::string_view rest = std::string_view(text).substr(*colon + 1);
    // Schemes other than http and https are not parsed further; their rest is kept as written and
    // no host is set.
    if (!special(scheme)) {
      Url url;
      url.scheme = std::move(scheme);
      url.opaque = std::string(rest);
      return url;
    }
    // "https:name" against an https base is a relative reference.
    bool authority = rest.size() >= 2 && rest[0] == '/' && rest[1] == '/';
    if (base && base->host && base->scheme == scheme && !authority) return parse_relative(rest, *base);
    return parse_authority(std::move(scheme), skip_slashes(rest));
  }
  // A reference with no scheme needs a base that has a host.
  if (!base) return Failure{"relative URL without a base"};
  if (!base->host) return Failure{"relative URL with a cannot-be-a-base base"};
  return parse_relative(text, *base);
}

}  // namespace vessa::registry
