#pragma once
// One process at a time per data directory: an exclusive lock on a file in it,
// held as long as the DataDirLock lives (the kernel drops it when the process
// ends, however it ends).
#include <filesystem>
#include <string>
#include <variant>

#include "shell/shell.h"

namespace vessa {

inline constexpr std::string_view data_dir_lock_name = "instance.lock";

// Another process holds the lock.
struct DataDirInUse {
  std::filesystem::path dir;
};

// "Vessa Markdown 已在运行：数据目录 … 正被另一个进程使用"
std::string in_use_text(const std::filesystem::path& dir);

class DataDirLock {
 public:
  // Creates the directory if needed, then takes the lock without waiting.
  // Error: the directory or the lock file could not be made or opened.
  static std::variant<DataDirLock, DataDirInUse, shell::Error> take(const std::filesystem::path& dir);

  DataDirLock(DataDirLock&& other) noexcept;
  DataDirLock& operator=(DataDirLock&&) = delete;
  ~DataDirLock();

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace vessa
