#pragma once
// Reading a document file as text within the size limit.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/shell.h"

namespace vessa::files {

inline constexpr std::size_t text_limit = 8'388'608;  // 8 MiB

// The whole file, unchanged, if it is a regular file (links followed) of at most
// text_limit bytes of UTF-8 without NUL; otherwise the reason.
shell::Result<std::string> readable_source(const std::filesystem::path& path);

// What is at a path now, without following a link in its last component:
// nullopt when nothing is there, the text of a readable regular file, or the
// reason ("目标需要是普通文件" for anything but a regular file).
using DiskText = std::optional<std::string>;
shell::Result<DiskText> current_bytes(const std::filesystem::path& path);

}  // namespace vessa::files
