#pragma once
// The preview site: the interface in an ordinary browser, served on the
// loopback interface together with the repository's plugin registry folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "shell/shell.h"

namespace vessa::shell {

// Serves until the process is stopped; an Error when it cannot listen.
std::optional<Error> serve_site(const std::vector<Asset>& assets, const std::filesystem::path& registry,
                                std::uint16_t port);

}  // namespace vessa::shell
