#pragma once
// Small pieces over the POSIX file calls: an owned descriptor and error texts.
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

}  // namespace vessa::files
