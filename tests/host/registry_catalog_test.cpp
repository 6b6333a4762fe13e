/*
 * Tests the plugin registry. formatter_package picks the format-text entry out of a catalog's
 * JSON, and verify checks downloaded bytes against that entry's size and digest. target places the
 * file in the data directory's plugins folder. package() gives the entry built into the program,
 * which is compared with the published file when present.
 */
#include "core/registry/catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <variant>

#include "core/media/id.h"
#include "core/registry/target.h"
#include "core/registry/verify.h"
#include "files_fixture.h"

namespace vessa::registry {
namespace {

using test::read_file;
namespace fs = std::filesystem;

// The single message verify gives for every refused package, whatever the reason.
const std::string refused = "插件包校验失败，请检查目录版本";

// The digest that the catalog's sha256 field is compared against, computed with the media id
// function.
std::string sha256_of(std::string_view bytes) {
  return media::content_id(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// On success it returns a marker naming the package, so a failed expectation still prints
// something readable.
std::string error_of(const shell::Result<Package>& result) {
  return result ? "(package " + result->id + ")" : result.error().text;
}

TEST(RegistryCatalogTest, FindsTheFirstUsableFormatTextEntry) {
  // Ids match exactly: the first entry lacks a digest and the second differs in case, so the
  // fourth wins. Unknown keys are ignored and later matches are not used.
  auto found = formatter_package(R"({"schema":1,"plugins":[
      {"id":"format-text","file":"old.js"},
      {"id":"Format-Text","file":"x.js","sha256":"ab"},
      {"id":"pdf","kind":"export","remote":false},
      {"id":"format-text","file":"new.js","sha256":"cd","bytes":7,"extra":[1,{"a":null}]},
      {"id":"format-text","file":"later.js","sha256":"ef"}]})");
  ASSERT_TRUE(found) << error_of(found);
  const Package& package = *found;
  EXPECT_EQ(package.file, "new.js");
  EXPECT_EQ(package.sha256, "cd");
  EXPECT_EQ(package.bytes, 7u);
}

TEST(RegistryCatalogTest, RefusesCatalogsWithoutAUsableEntry) {
  const std::string missing = "格式化文本清单缺失";
  struct Case {
    const char* text;
    std::string expected;  // exact, or a prefix when it ends in "..."
  };
  // An entry without file or with a null sha256 is skipped. A key of the wrong type, a negative or
  // fractional bytes, a missing id or no plugins array fails the whole catalog, naming the key.
  const Case cases[] = {
      {R"({"plugins":[]})", missing},
      {R"({"plugins":[{"id":"format-text","sha256":"ab"}]})", missing},
      {R"({"plugins":[{"id":"format-text","file":"a.js","sha256":null}]})", missing},
      {R"({"plugins":[{"id":"format-text","file":"a.js","sha256":"ab","bytes":-1}]})", "catalog key \"bytes\"..."},
      {R"({"plugins":[{"id":"format-text","file":"a.js","sha256":"ab","bytes":1.5}]})", "catalog key \"bytes\"..."},
      {R"({"plugins":[{"file":"a.js"}]})", "catalog key \"id\"..."},
      {R"({"plugins":[{"id":"format-text","file":3}]})", "catalog key \"file\"..."},
      {R"({"schema":1})", "catalog key \"plugins\"..."},
      {R"([])", "catalog key \"plugins\"..."},
      {R"({"plugins":[})", "invalid JSON at byte..."},
  };
  for (const Case& test : cases) {
    std::string got = error_of(formatter_package(test.text));
    std::string expected = test.expected;
    if (expected.ends_with("...")) {
      EXPECT_TRUE(got.starts_with(expected.substr(0, expected.size() - 3))) << test.text << " gave " << got;
    } else {
      EXPECT_EQ(got, expected) << test.text;
    }
  }
}

TEST(RegistryCatalogTest, VerifyChecksSizeAndLowercaseDigest) {
  const std::string data = "console.log('format');\n";
  // Fields are id, file, sha256 and bytes; this entry matches `data` exactly.
  Package package{"format-text", "f.js", sha256_of(data), data.size()};
  EXPECT_EQ(verify(package, data), std::nullopt);

  Package uppercase = package;
  for (char& c : *uppercase.sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Package sizeless = package;
  sizeless.bytes.reset();
  Package digestless = package;
  digestless.sha256.reset();
  std::string altered = data;
  altered.back() = ' ';

  struct Case {
    const char* what;
    const Package& package;
    std::string bytes;
  };
  // Size must match exactly and the digest must match in lowercase; an entry without either is
  // refused.
  const Case cases[] = {
      {"one byte short", package, data.substr(0, data.size() - 1)},
      {"one byte long", package, data + "x"},
      {"last byte changed", package, altered},
      {"uppercase digest", uppercase, data},
      {"no size in catalog", sizeless, data},
      {"no digest in catalog", digestless, data},
  };
  for (const Case& test : cases) {
    auto result = verify(test.package, test.bytes);
    ASSERT_TRUE(result.has_value()) << test.what;
    EXPECT_EQ(result->text, refused) << test.what;
  }

  // Past the limit even when the catalog claims that size.
  std::string big(package_limit + 1, 'a');
  EXPECT_TRUE(verify(Package{"format-text", "f.js", sha256_of(big), big.size()}, big).has_value());
  std::string full(package_limit, 'a');
  EXPECT_EQ(verify(Package{"format-text", "f.js", sha256_of(full), full.size()}, full), std::nullopt);
}

TEST(RegistryCatalogTest, TargetIsTheFileInThePluginsDirectory) {
  test::FakeWindow window;
  test::FakeApp app(window);
  // The path is the plugins folder under data_dir plus the entry's file name; with no file name,
  // target answers an error.
  auto path = target(app, Package{"format-text", "format-text-1.0.0.js", "ab", 1});
  EXPECT_EQ(*path, app.data_dir() / "plugins" / "format-text-1.0.0.js");
  auto nameless = target(app, Package{"format-text", std::nullopt, "ab", 1});
  EXPECT_EQ(nameless.error().text, "插件文件名缺失");
}

// The catalog compiled in must describe the package we publish.
TEST(RegistryCatalogTest, BuiltInEntryMatchesThePublishedPackage) {
  auto found = package();
  ASSERT_TRUE(found) << error_of(found);
  const Package& formatter = *found;
  EXPECT_EQ(formatter.file, "format-text-1.0.0.js");

  // Three levels up from this source file is the directory whose registry folder holds the
  // published package; the test is skipped until that file exists.
  fs::path published = fs::path(__FILE__).parent_path().parent_path().parent_path() / "registry" / *formatter.file;
  if (!fs::exists(published)) GTEST_SKIP() << published << " is not there yet";
  std::string bytes = read_file(published);
  EXPECT_EQ(formatter.bytes, bytes.size());
  EXPECT_EQ(formatter.sha256, sha256_of(bytes));
  EXPECT_EQ(verify(formatter, bytes), std::nullopt);
}

}  // namespace
}  // namespace vessa::registry
