#pragma once
// Lookup and decompression of the compiled-in interface files. The embedder
// stores each file gzip-compressed, so a server may also pass it on as is.
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace vessa {

// The asset served at exactly `path` ("/index.html"), or nullptr.
const shell::Asset* find_asset(const std::vector<shell::Asset>& assets, std::string_view path);

// The asset's original bytes. Throws std::runtime_error on corrupt data.
std::string inflate(const shell::Asset& asset);

}  // namespace vessa
