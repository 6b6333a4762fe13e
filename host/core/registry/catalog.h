#pragma once
// The built-in plugin catalog, as far as the host reads it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace vessa::registry {

struct Package {
  std::string id;
  std::optional<std::string> file;
  std::optional<std::string> sha256;
  std::optional<std::uint64_t> bytes;
};

struct Catalog {
  std::vector<Package> plugins;
};

// The catalog in `text`; other keys are ignored. Fails with the JSON reader's
// description or the name of the key that is missing or of the wrong type.
shell::Result<Catalog> parse_catalog(std::string_view text);

// The formatter: the first "format-text" entry with both "file" and "sha256".
shell::Result<Package> formatter_package(std::string_view catalog_text);

// The formatter package of the catalog compiled into the host.
shell::Result<Package> package();

}  // namespace vessa::registry
