#pragma once
// Removal of cache files that no restored tab refers to any more.
#include <chrono>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace vessa::media {

// Removes every cache file named by a well-formed id that is not among `keep`
// and was last modified at least a day before `now`; everything else stays.
// Reports nothing: a failure only means a file stays until a later start.
void prune(const shell::App& app, const std::vector<std::string>& keep,
           std::chrono::system_clock::time_point now);

}  // namespace vessa::media
