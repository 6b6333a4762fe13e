#include "core/registry/target.h"

namespace vessa::registry {

// The data directory is resolved when the shell starts, so only the name can be missing.
shell::Result<std::filesystem::path> target(const shell::App& app, const Package& package) {
  if (!package.file) return shell::Error{"插件文件名缺失"};
  return app.data_dir() / "plugins" / *package.file;
}

}  // namespace vessa::registry
