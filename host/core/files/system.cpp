/*
 * Implements the owned descriptor, which closes its file on destruction or reassignment, and the
 * errno texts.
 */
#include "core/files/system.h"

#include <unistd.h>

#include <system_error>
#include <utility>

namespace vessa::files {

std::string system_text(int error_number) { return std::generic_category().message(error_number); }

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    // The old descriptor is closed before the other's is taken, so none leaks.
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::release() { return std::exchange(fd_, -1); }

}  // namespace vessa::files
