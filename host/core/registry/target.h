#pragma once
// Where the formatter package is stored: "plugins" in the application data directory.
#include <filesystem>

#include "core/registry/catalog.h"
#include "shell/shell.h"

namespace vessa::registry {

// The package's "file" under the "plugins" directory; "插件文件名缺失" without one.
shell::Result<std::filesystem::path> target(const shell::App& app, const Package& package);

}  // namespace vessa::registry
