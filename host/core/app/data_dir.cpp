#include "core/app/data_dir.h"

#include <cstdlib>
#include <stdexcept>

namespace vessa {

namespace {

// An unset, empty or relative variable counts as unset, as the XDG rules say.
std::filesystem::path absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return {};
  std::filesystem::path path(value);
  return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

std::filesystem::path data_dir(std::string_view identifier) {
  if (auto xdg = absolute_env("XDG_DATA_HOME"); !xdg.empty()) return xdg / identifier;
  auto home = absolute_env("HOME");
  if (home.empty()) throw std::runtime_error("HOME is not set to an absolute path");
  return home / ".local" / "share" / identifier;
}

}  // namespace vessa
