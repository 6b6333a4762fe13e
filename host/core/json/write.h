#pragma once
// Compact JSON text of a value, byte for byte what nlohmann's dump() writes with
// invalid UTF-8 replaced by U+FFFD, but fast on long strings.
#include <string>

#include "shell/shell.h"

namespace vessa {

std::string write_json(const shell::Json& value);

}  // namespace vessa
