/*
 * Lets only one process use a data directory at a time: take creates the directory, opens the lock
 * file and tries an exclusive flock that does not wait, and returns each outcome as one arm of the
 * variant; the lock stays on the descriptor that DataDirLock owns.
 */
#include "core/app/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "core/app/identity.h"

namespace vessa {

std::string in_use_text(const std::filesystem::path& dir) {
  return std::string(identity::product_name) + " 已在运行：数据目录 " + dir.string() + " 正被另一个进程使用";
}

std::variant<DataDirLock, DataDirInUse, shell::Error> DataDirLock::take(const std::filesystem::path& dir) {
  std::error_code failure;
  std::filesystem::create_directories(dir, failure);
  if (failure) return shell::Error{failure.message()};
  // Close-on-exec: the web engine's helper processes must not keep the lock
  // alive after this process has gone.
  int fd = ::open((dir / data_dir_lock_name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return shell::Error{std::system_category().message(errno)};
  // The call is retried only when a signal interrupts it; EWOULDBLOCK means another process holds
  // the lock.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return DataDirInUse{dir};
    return shell::Error{std::system_category().message(error)};
  }
  return DataDirLock(fd);
}

// The source is left at -1, so only the new owner closes the descriptor and releases the lock.
DataDirLock::DataDirLock(DataDirLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace vessa
