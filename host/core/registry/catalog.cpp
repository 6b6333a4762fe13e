/*
 * Turns the catalog JSON into Package records and picks the formatter entry from them.
 * parse_catalog needs an object whose "plugins" key is an array, and hands each element to
 * parse_package. It stops at the first element that fails. formatter_package runs that parse on
 * given text, and package runs it on builtin::catalog.
 */
#include "core/registry/catalog.h"

#include <utility>

#include "core/json/read.h"
#include "registry_builtin.h"

namespace vessa::registry {

namespace {

using shell::Json;

shell::Error wrong_key(std::string_view key, std::string_view expected) {
  return shell::Error{"catalog key \"" + std::string(key) + "\": expected " + std::string(expected)};
}

// An optional key: absent and null both mean "not given".
const Json* optional_key(const Json& object, std::string_view key) {
  // Example: {"file": null} and {} both give nullptr, so a null value never reaches the type
  // checks below.
  auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

shell::Result<Package> parse_package(const Json& entry) {
  if (!entry.is_object()) return wrong_key("plugins", "a list of objects");
  Package package;
  auto id = entry.find("id");
  if (id == entry.end() || !id->is_string()) return wrong_key("id", "text");
  package.id = id->get<std::string>();
  // Each pair names a key and the field it fills, so both optional text keys share one check and
  // one error path.
  for (auto [key, field] : {std::pair{"file", &package.file}, std::pair{"sha256", &package.sha256}}) {
    const Json* value = optional_key(entry, key);
    if (!value) continue;
    if (!value->is_string()) return wrong_key(key, "text");
    *field = value->get<std::string>();
  }
  if (const Json* bytes = optional_key(entry, "bytes")) {
    // A negative or fractional number is refused here, not converted.
    if (!bytes->is_number_unsigned()) return wrong_key("bytes", "an unsigned integer");
    package.bytes = bytes->get<std::uint64_t>();
  }
  return package;
}

}  // namespace

shell::Result<Catalog> parse_catalog(std::string_view text) {
  auto read = read_json(text);
  if (auto* failure = std::get_if<std::string>(&read)) return shell::Error{std::move(*failure)};
  const Json& root = std::get<Json>(read);
  if (!root.is_object()) return wrong_key("plugins", "an object holding it");
  auto plugins = root.find("plugins");
  if (plugins == root.end() || !plugins->is_array()) return wrong_key("plugins", "a list");
  Catalog catalog;
  for (const Json& entry : *plugins) {
    auto package = parse_package(entry);
    // One bad entry fails the whole catalog; no partial list is returned.
    if (!package) return package.error();
    catalog.plugins.push_back(std::move(*package));
  }
  return catalog;
}

shell::Result<Package> formatter_package(std::string_view catalog_text) {
  auto catalog = parse_catalog(catalog_text);
  if (!catalog) return catalog.error();
  for (Package& package : catalog->plugins) {
    // An earlier "format-text" entry that lacks either field is skipped, not treated as an error.
    if (package.id == "format-text" && package.file && package.sha256) return std::move(package);
  }
  return shell::Error{"格式化文本清单缺失"};
}

shell::Result<Package> package() { return formatter_package(builtin::catalog); }

}  // namespace vessa::registry
