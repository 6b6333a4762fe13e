/*
 * Locates, reads and writes the workspace file. read_file treats a missing file as no workspace.
 * It reads at most one byte past file_limit, so a larger file is refused without being read whole.
 * write_file creates the data directory before replacing the file.
 */
#include "core/recovery/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/files/system.h"
#include "core/files/write.h"
#include "core/recovery/recovery.h"

namespace vessa::recovery {

std::filesystem::path path(const shell::App& app) { return app.data_dir() / "workspace-v1.json"; }

shell::Result<std::optional<std::string>> read_file(const std::filesystem::path& path) {
  // O_NONBLOCK: a FIFO in the file's place must not hang the start while the lock is held.
  files::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    // Only ENOENT means there is no file; any other open failure is an error.
    if (errno == ENOENT) return std::optional<std::string>();
    return files::system_error(errno);
  }
  auto bytes = files::read_capped<std::string>(fd.get(), file_limit + 1);
  if (!bytes) return bytes.error();
  if (bytes->size() > file_limit) return shell::Error{"工作区恢复数据超过 64 MiB"};
  return std::optional<std::string>(std::move(*bytes));
}

std::optional<shell::Error> write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path directory = path.parent_path();
  // A bare file name has no parent directory to create.
  if (directory.empty()) return shell::Error{"恢复目录无效"};
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return files::system_error(error.value());
  auto replaced = files::replace_file(path, bytes);
  if (!replaced) return replaced.error();
  return std::nullopt;
}

}  // namespace vessa::recovery
