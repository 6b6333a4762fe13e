/*
 * Reads and writes the workspace recovery file in the application data directory. read_file opens
 * the file without blocking and reads it through read_capped, up to one byte past file_limit. A
 * missing file becomes an empty optional, and a longer file becomes an error. write_file creates
 * the parent directories, then hands the bytes to files::replace_file.
 */
#include "recovery_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "files_system.h"
#include "files_write.h"
#include "recovery.h"

namespace vessa::recovery {

namespace {

constexpr std::size_t read_cap = file_limit + 1;  // one byte more shows an oversized file

// Reads to the end or to read_cap bytes; the size from fstat only sizes the buffer.
std::variant<std::string, shell::Error> read_capped(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return files::system_error(errno);
  // The +1 lets a file that matches its fstat size reach end of file without a resize. The 4096
  // floor covers files that report size 0, and read_cap bounds the first allocation.
  std::string bytes(std::clamp<std::size_t>(static_cast<std::size_t>(info.st_size) + 1, 4096, read_cap), '\0');
  std::size_t filled = 0;
  while (filled < read_cap) {
    // A full buffer doubles, but never past read_cap, so the loop ends after read_cap bytes even
    // if the file keeps growing.
    if (filled == bytes.size()) bytes.resize(std::min(bytes.size() * 2, read_cap));
    ssize_t count = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (count < 0) {
      if (errno == EINTR) continue;
      return files::system_error(errno);
    }
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace

std::filesystem::path path(const shell::App& app) { return app.data_dir() / "workspace-v1.json"; }

std::variant<std::optional<std::string>, shell::Error> read_file(const std::filesystem::path& path) {
  // O_NONBLOCK: a FIFO in the file's place must not hang the start while the lock is held.
  files::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    // No file means nothing is stored, and restore passes that on as an empty result, not an
    // error.
    if (errno == ENOENT) return std::optional<std::string>();
    return files::system_error(errno);
  }
  auto read = read_capped(fd.get());
  if (auto* error = std::get_if<shell::Error>(&read)) return std::move(*error);
  auto& bytes = std::get<std::string>(read);
  if (bytes.size() > file_limit) return shell::Error{"工作区恢复数据超过 64 MiB"};
  return std::optional<std::string>(std::move(bytes));
}

std::optional<shell::Error> write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path directory = path.parent_path();
  // A path with no parent, such as a bare file name, is refused before any directory is created.
  if (directory.empty()) return shell::Error{"恢复目录无效"};
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return files::system_error(error.value());
  auto replaced = files::replace_file(path, bytes);
  if (auto* failure = std::get_if<shell::Error>(&replaced)) return std::move(*failure);
  return std::nullopt;
}

}  // namespace vessa::recovery
