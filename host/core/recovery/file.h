#pragma once
// Where the workspace file lives, and reading and replacing it whole.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace vessa::recovery {

// "workspace-v1.json" in the application data directory. The shell resolves
// that directory when it starts, so this cannot fail.
std::filesystem::path path(const shell::App& app);

// The file's text; nullopt when there is no file. Refuses more than 64 MiB.
shell::Result<std::optional<std::string>> read_file(const std::filesystem::path& path);

// Creates the file's directory if need be, then replaces the file atomically:
// on failure the previous file is left as it was.
std::optional<shell::Error> write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vessa::recovery
