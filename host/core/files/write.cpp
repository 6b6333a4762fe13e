/*
 * Replaces a file atomically: prepare writes a flushed temporary file with the target's permission
 * bits beside it, and commit renames it over the target. replace_file adds a check, after the
 * temporary file is written and before the rename, that the target still holds the expected
 * content. When it does not, the Replacement is dropped, which removes its file.
 */
#include "core/files/write.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace vessa::files {

namespace {

// Gives the temporary file the permission bits of the file it will replace.
std::optional<shell::Error> take_target_mode(const TemporaryFile& temporary, const std::filesystem::path& target) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) {
    if (errno == ENOENT) return std::nullopt;  // a new file keeps 0600
    return system_error(errno);
  }
  if (!S_ISREG(info.st_mode)) return shell::Error{"目标需要是普通文件"};
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits.
  if (::fchmod(temporary.fd(), info.st_mode & 07777) != 0) return system_error(errno);
  return std::nullopt;
}

}  // namespace

Replacement::Replacement(TemporaryFile temporary, std::filesystem::path target)
    : temporary_(std::move(temporary)), target_(std::move(target)) {}

shell::Result<Replacement> Replacement::prepare(const std::filesystem::path& target, std::string_view bytes) {
  std::filesystem::path directory = target.parent_path();
  if (directory.empty()) return shell::Error{"目标目录无效"};
  auto temporary = TemporaryFile::create(directory);
  if (!temporary) return temporary.error();
  if (auto error = take_target_mode(*temporary, target)) return std::move(*error);
  if (auto error = temporary->write_all(bytes)) return std::move(*error);
  if (auto error = temporary->sync()) return std::move(*error);
  // Once moved into the Replacement, the temporary file keeps its path, so it is removed if the
  // Replacement is dropped without a commit.
  return Replacement(std::move(*temporary), target);
}

std::optional<shell::Error> Replacement::commit() && { return temporary_.rename_over(target_); }

shell::Result<Replaced> replace_file(const std::filesystem::path& target, std::string_view bytes,
                                     const std::optional<Precondition>& precondition) {
  auto prepared = Replacement::prepare(target, bytes);
  if (!prepared) return prepared.error();
  if (precondition) {
    auto current = current_bytes(precondition->path);
    if (!current) return current.error();
    if (*current != precondition->expected) return Replaced::NotWritten;
  }
  if (auto error = std::move(*prepared).commit()) return std::move(*error);
  return Replaced::Written;
}

}  // namespace vessa::files
