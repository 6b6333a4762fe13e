#pragma once
// Where the formatter package is downloaded from.
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace vessa::registry {

// The catalog endpoint: VESSA_REGISTRY_URL from the environment when set (local
// acceptance runs), otherwise the endpoint fixed at build time.
std::string endpoint();

// `file` resolved against `base`, once `base` passes the endpoint rules: https,
// or http on this machine; a host; no user, password, query or fragment; a path
// ending in "/".
shell::Result<std::string> registry_url(std::string_view base, std::string_view file);

}  // namespace vessa::registry
