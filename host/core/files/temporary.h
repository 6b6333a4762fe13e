#pragma once
// A uniquely named file created beside its future target, removed unless renamed.
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/files/system.h"
#include "shell/shell.h"

namespace vessa::files {

class TemporaryFile {
 public:
  // Creates ".tmp" plus six random letters or digits in `directory`, exclusively,
  // with mode 0600; a taken name is retried with another, up to 65,536 times.
  static shell::Result<TemporaryFile> create(const std::filesystem::path& directory);

  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  ~TemporaryFile();

  int fd() const { return fd_.get(); }
  const std::filesystem::path& path() const { return path_; }

  std::optional<shell::Error> write_all(std::string_view bytes);
  // Data and metadata to stable storage.
  std::optional<shell::Error> sync();
  // Renames the file over `target` in the same directory, then flushes the
  // directory; after a successful rename it is no longer removed, and only a
  // failed rename is an error.
  std::optional<shell::Error> rename_over(const std::filesystem::path& target);

 private:
  TemporaryFile(UniqueFd fd, std::filesystem::path path);

  UniqueFd fd_;
  std::filesystem::path path_;  // empty once renamed or moved from
};

// Flushes a directory's entries (names created, renamed, removed) to stable storage.
std::optional<shell::Error> sync_directory(const std::filesystem::path& directory);

}  // namespace vessa::files
