#pragma once
#include <vector>

#include "shell/shell.h"

namespace vessa {

// Generated at build time from the built interface files.
const std::vector<shell::Asset>& embedded_assets();

}  // namespace vessa
