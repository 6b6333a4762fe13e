#pragma once
#include <filesystem>
#include <string_view>

namespace vessa {

// The per-user application data directory for `identifier`, following the XDG
// base directory rules. Does not create it. Throws std::runtime_error when
// neither an absolute XDG_DATA_HOME nor an absolute HOME is set.
std::filesystem::path data_dir(std::string_view identifier);

}  // namespace vessa
