#pragma once
// Where a save goes: the save panel and the normalised target path.
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/app/command_table.h"
#include "shell/shell.h"

namespace vessa::files {

// The canonical directory of `path` joined with its last component, which is
// left unresolved (a link there is refused later as not a regular file).
// "目标目录无效" without a directory part, "文件名无效" without a last component.
shell::Result<std::filesystem::path> target_path(const std::filesystem::path& path);

// Checks that `name` is a bare file name ("文件名无效" before any panel), then
// shows the save panel over the calling window and waits for it (a command
// that calls this runs on the blocking pool). nullopt: dismissed.
shell::Result<std::optional<std::filesystem::path>> save_target(CallContext& context, std::string_view name);

}  // namespace vessa::files
