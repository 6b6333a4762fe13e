#include "core/recovery/temporaries.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>

namespace vessa::recovery {

namespace {

namespace fs = std::filesystem;

bool is_ascii_alphanumeric(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The names the atomic replacement gives its temporary files.
bool is_temporary_name(std::string_view name) {
  constexpr std::string_view prefix = ".tmp";
  return name.size() == prefix.size() + 6 && name.starts_with(prefix) &&
         std::all_of(name.begin() + prefix.size(), name.end(), is_ascii_alphanumeric);
}

}  // namespace

void remove_stale_temporaries(const fs::path& data_dir) {
  std::error_code error;
  fs::directory_iterator entries(data_dir, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::path& path = entries->path();
    if (!is_temporary_name(path.filename().native())) continue;
    std::error_code status_error;
    if (!fs::is_regular_file(fs::symlink_status(path, status_error))) continue;
    // unlink, not fs::remove: should the name have become a directory since, it stays.
    ::unlink(path.c_str());
  }
}

}  // namespace vessa::recovery
