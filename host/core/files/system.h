#pragma once
// Small pieces over the POSIX file calls: an owned descriptor, error texts and
// the bounded read every reader of the host uses.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>

#include "shell/shell.h"

namespace vessa::files {

// The system's description of an errno value, e.g. "No such file or directory".
std::string system_text(int error_number);
inline shell::Error system_error(int error_number) { return shell::Error{system_text(error_number)}; }

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  ~UniqueFd();

  int get() const { return fd_; }
  int release();

 private:
  int fd_ = -1;
};

// Reads from `fd` to its end, but never more than `cap` bytes. Callers pass
// their limit plus one, so an oversized file shows as one byte too many. The
// size the file reports only reserves the buffer: it may grow or shrink while
// it is read. Reads go straight into the result, which matters for the 8 MiB
// documents read on every open and twice on every save; the buffer is
// lengthened a chunk ahead of each read, so the zeros that writes are still in
// the cache when the read overwrites them.
template <class Buffer>  // std::string or shell::Bytes
shell::Result<Buffer> read_capped(int fd, std::size_t cap) {
  constexpr std::size_t chunk = 262'144;
  struct stat info {};
  std::size_t hint = ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 0;
  Buffer bytes;
  bytes.reserve(std::min(hint, cap));
  std::size_t filled = 0;
  while (filled < cap) {
    // Up to the reported size first, so a small file is not padded a chunk long.
    std::size_t ahead = filled < hint ? std::min(filled + chunk, hint) : filled + chunk;
    bytes.resize(std::min(ahead, cap));
    ssize_t count = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return system_error(errno);
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace vessa::files
