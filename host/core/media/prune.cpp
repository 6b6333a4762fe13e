#include "core/media/prune.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_set>

#include "core/media/id.h"
#include "core/media/store.h"

namespace vessa::media {

namespace {

using std::chrono::system_clock;

constexpr std::chrono::seconds prune_age{86'400};

// Whole seconds from the file's last modification to `now`, or nothing when
// its details cannot be read or it was modified after `now`.
std::optional<std::chrono::seconds> age(const std::filesystem::path& path, system_clock::time_point now) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  auto modified = system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(
      std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
  if (modified > now) return std::nullopt;
  return std::chrono::floor<std::chrono::seconds>(now - modified);
}

}  // namespace

void prune(const shell::App& app, const std::vector<std::string>& keep, system_clock::time_point now) {
  const std::unordered_set<std::string> kept(keep.begin(), keep.end());
  std::error_code error;
  std::filesystem::directory_iterator entries(directory(app), error);
  if (error) return;
  for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    // Only names that are ids: temporary and foreign files are never touched.
    const auto& path = entries->path();
    std::string name = path.filename().string();
    if (!valid_id(name) || kept.contains(name)) continue;
    auto elapsed = age(path, now);
    if (elapsed && *elapsed >= prune_age) ::unlink(path.c_str());
  }
}

}  // namespace vessa::media
