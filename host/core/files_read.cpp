#include "files_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files_system.h"
#include "files_utf8.h"

namespace vessa::files {

namespace {

constexpr std::size_t read_cap = text_limit + 1;  // one byte more shows an oversized file
constexpr std::size_t first_chunk = 64 * 1024;

// Reads until end of file or `read_cap` bytes. The size from stat only sizes
// the first buffer: the file may grow or shrink while it is read.
std::variant<std::string, shell::Error> read_capped(int fd, std::size_t size_hint) {
  std::string bytes(std::min(std::max(size_hint + 1, first_chunk), read_cap), '\0');
  std::size_t filled = 0;
  while (filled < read_cap) {
    if (filled == bytes.size()) bytes.resize(std::min(bytes.size() * 2, read_cap));
    ssize_t count = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (count < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace

std::variant<std::string, shell::Error> readable_source(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return system_error(errno);
  if (!S_ISREG(info.st_mode)) return shell::Error{"需要普通文件"};
  // O_NONBLOCK: should a FIFO take the file's place after the check, opening it must not hang.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return system_error(errno);
  auto read = read_capped(fd.get(), static_cast<std::size_t>(info.st_size));
  if (auto* error = std::get_if<shell::Error>(&read)) return std::move(*error);
  auto& bytes = std::get<std::string>(read);
  if (bytes.size() > text_limit) return shell::Error{"超过 8 MiB"};
  if (!is_document_text(bytes)) return shell::Error{"需要 UTF-8 文本"};
  return std::move(bytes);
}

std::variant<DiskText, shell::Error> current_bytes(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return DiskText{};
    return system_error(errno);
  }
  if (!S_ISREG(info.st_mode)) return shell::Error{"目标需要是普通文件"};
  auto text = readable_source(path);
  if (auto* error = std::get_if<shell::Error>(&text)) return std::move(*error);
  return DiskText{std::move(std::get<std::string>(text))};
}

}  // namespace vessa::files
