/*
 * Reads a document file whole, refusing anything that is not a regular file, is over the size
 * limit or is not NUL-free UTF-8, and reports what is currently at a save target.
 */
#include "core/files/read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/files/system.h"
#include "core/files/utf8.h"

namespace vessa::files {

shell::Result<std::string> readable_source(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return system_error(errno);
  if (!S_ISREG(info.st_mode)) return shell::Error{"需要普通文件"};
  // O_NONBLOCK: should a FIFO take the file's place after the check, opening it must not hang.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return system_error(errno);
  // Reading one byte past the limit reveals an oversized file: it comes back one byte too long and
  // is refused below.
  auto bytes = read_capped<std::string>(fd.get(), text_limit + 1);
  if (!bytes) return bytes.error();
  if (bytes->size() > text_limit) return shell::Error{"超过 8 MiB"};
  if (!is_document_text(*bytes)) return shell::Error{"需要 UTF-8 文本"};
  return std::move(*bytes);
}

shell::Result<DiskText> current_bytes(const std::filesystem::path& path) {
  struct stat info {};
  // lstat, unlike stat in readable_source, sees a link itself, so a link at the target is refused
  // rather than followed.
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return DiskText{};
    return system_error(errno);
  }
  if (!S_ISREG(info.st_mode)) return shell::Error{"目标需要是普通文件"};
  auto text = readable_source(path);
  if (!text) return text.error();
  return DiskText{std::move(*text)};
}

}  // namespace vessa::files
