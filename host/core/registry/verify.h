#pragma once
// The check that downloaded or stored bytes are the package the catalog names.
#include <cstddef>
#include <optional>
#include <string_view>

#include "core/registry/catalog.h"
#include "shell/shell.h"

namespace vessa::registry {

inline constexpr std::size_t package_limit = 262'144;  // 256 KiB

// Within the limit, exactly "bytes" long, and the lowercase hex SHA-256 equal
// to "sha256"; otherwise "插件包校验失败，请检查目录版本".
std::optional<shell::Error> verify(const Package& package, std::string_view bytes);

}  // namespace vessa::registry
