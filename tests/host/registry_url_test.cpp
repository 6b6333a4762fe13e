#include "core/registry/url.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "core/registry/url_parse.h"

namespace vessa::registry {
namespace {

const std::string not_a_url = "插件目录地址无效";
const std::string breaks_rules = "插件目录需要 HTTPS 地址并以 / 结尾，本机验收可用 HTTP。";

// The package URL, or the error text.
std::string resolve(std::string_view base, std::string_view file = "format-text-1.0.0.js") {
  auto url = registry_url(base, file);
  if (!url) return url.error().text;
  return *url;
}

TEST(RegistryUrlTest, BaseRules) {
  struct Case {
    const char* base;
    std::string expected;
  };
  const Case cases[] = {
      {"http://127.0.0.1/registry/", "http://127.0.0.1/registry/format-text-1.0.0.js"},
      {"http://127.0.0.1:8123/registry/", "http://127.0.0.1:8123/registry/format-text-1.0.0.js"},
      {"http://localhost/", "http://localhost/format-text-1.0.0.js"},
      {"http://localhost:9/r/", "http://localhost:9/r/format-text-1.0.0.js"},
      {"HTTP://LOCALHOST/r/", "http://localhost/r/format-text-1.0.0.js"},
      {"http://127.1/r/", "http://127.0.0.1/r/format-text-1.0.0.js"},  // the IPv4 parser's short form
      {"https://plugins.example.com/registry/", "https://plugins.example.com/registry/format-text-1.0.0.js"},
      {"https://example.com:443/a/registry/", "https://example.com/a/registry/format-text-1.0.0.js"},
      {"https://example.com", "https://example.com/format-text-1.0.0.js"},  // an empty path is "/"
      {"  https://example.com/r/\n", "https://example.com/r/format-text-1.0.0.js"},
      {"https://[::1]:8443/registry/", "https://[::1]:8443/registry/format-text-1.0.0.js"},
      {"http://example.com/registry/", breaks_rules},
      {"http://[::1]/registry/", breaks_rules},
      {"http://127.0.0.2/registry/", breaks_rules},
      {"http://localhost.example.com/registry/", breaks_rules},
      {"ftp://example.com/registry/", breaks_rules},
      {"file:///registry/", breaks_rules},
      {"mailto:someone@example.com", breaks_rules},
      {"https://example.com/registry", breaks_rules},
      {"https://example.com/registry/?v=1", breaks_rules},
      {"https://example.com/registry/?", breaks_rules},
      {"https://example.com/registry/#top", breaks_rules},
      {"https://example.com/registry/#", breaks_rules},
      {"https://user@example.com/registry/", breaks_rules},
      {"https://user:secret@example.com/registry/", breaks_rules},
      {"https://:secret@example.com/registry/", breaks_rules},
      {"not a url", not_a_url},
      {"", not_a_url},
      {"/registry/", not_a_url},
      {"https://", not_a_url},
      {"https://exa mple.com/registry/", not_a_url},
      {"https://example.com:99999/registry/", not_a_url},
      {"https://example.com:80a/registry/", not_a_url},
      {"http://256.0.0.1/registry/", not_a_url},
  };
  for (const Case& test : cases) EXPECT_EQ(resolve(test.base), test.expected) << test.base;
}

TEST(RegistryUrlTest, FileResolvesAsARelativeReference) {
  struct Case {
    const char* file;
    std::string expected;
  };
  const Case cases[] = {
      {"format-text-1.0.0.js", "https://example.com/a/registry/format-text-1.0.0.js"},
      {"../format-text.js", "https://example.com/a/format-text.js"},
      {"./x/../y.js", "https://example.com/a/registry/y.js"},
      {"%2e%2E/y.js", "https://example.com/a/y.js"},
      {"/root.js", "https://example.com/root.js"},
      {"../../../../up.js", "https://example.com/up.js"},
      {"a b\".js", "https://example.com/a/registry/a%20b%22.js"},
      {"ü.js", "https://example.com/a/registry/%C3%BC.js"},
      {"x.js?v=1#frag", "https://example.com/a/registry/x.js?v=1#frag"},
      {"//other.example.com/x.js", "https://other.example.com/x.js"},
      {"http://127.0.0.1:8/x.js", "http://127.0.0.1:8/x.js"},
      {"https:x.js", "https://example.com/a/registry/x.js"},
      {"\\x.js", "https://example.com/x.js"},
      {"", "https://example.com/a/registry/"},
      {"?v=2", "https://example.com/a/registry/?v=2"},
      {"#f", "https://example.com/a/registry/#f"},
      {"//", "empty host"},
      {"http://[::1/x.js", "invalid IPv6 address"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(resolve("https://example.com/a/registry/", test.file), test.expected) << test.file;
  }
}

TEST(RegistryUrlTest, ParsesHostsAndPortsByTheStandard) {
  struct Case {
    const char* input;
    std::string expected;
  };
  const Case cases[] = {
      {"http://EXAMPLE.com:80/", "http://example.com/"},
      {"https://example.com:8443", "https://example.com:8443/"},
      {"https://example.com:/x", "https://example.com/x"},
      {"https://0x7f.1/", "https://127.0.0.1/"},
      {"https://0300.0250.1.1/", "https://192.168.1.1/"},
      {"https://3232235777/", "https://192.168.1.1/"},
      {"https://1.2.3.4.5/", "invalid IPv4 address"},
      {"https://1.2.3.09/", "invalid IPv4 address"},
      {"https://ex%41mple.com/", "https://example.com/"},
      {"https://[0:0:0:0:0:0:0:1]/", "https://[::1]/"},
      {"https://[1:0:0:2::3:0]/", "https://[1::2:0:0:3:0]/"},
      {"https://[1:0::]/", "https://[1::]/"},
      {"https://[::ffff:192.168.1.1]/", "https://[::ffff:c0a8:101]/"},
      {"https://[ABCD::EF]/", "https://[abcd::ef]/"},
      {"https://[1:2]/", "invalid IPv6 address"},
      {"https://[1:2:3:4:5:6:7:8:9]/", "invalid IPv6 address"},
      {"https://[1::2::3]/", "invalid IPv6 address"},
      {"https://[::1.2.3.04]/", "invalid IPv6 address"},
      {"https://[12345::]/", "invalid IPv6 address"},
      {"https://a@b@example.com/", "https://a%40b@example.com/"},
      {"https:\\\\example.com\\a\\.\\b", "https://example.com/a/b"},
      {"https://example.com/a/b/..", "https://example.com/a/"},
      {"https://example.com/{x}^", "https://example.com/%7Bx%7D%5E"},
      {"https://example.com/?a b'", "https://example.com/?a%20b%27"},
      {"https://ex\tam\nple.com/", "https://example.com/"},
  };
  for (const Case& test : cases) {
    auto url = parse_url(test.input);
    std::string got = std::holds_alternative<Url>(url) ? std::get<Url>(url).serialize()
                                                        : std::get<UrlError>(url).description;
    EXPECT_EQ(got, test.expected) << test.input;
  }
}

}  // namespace
}  // namespace vessa::registry
