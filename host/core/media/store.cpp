/*
 * Stores attachment bytes in the draft-media directory under their content id and keeps that
 * directory within cache_limit. cache_draft_media checks the size, hashes the bytes and creates
 * the directory. It answers at once when a regular file of that id already exists. Only a new file
 * is counted against the cache total and then written with files::replace_file.
 */
#include "core/media/store.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "core/files/write.h"
#include "core/media/id.h"

namespace vessa::media {

namespace {

namespace fs = std::filesystem;

bool holds_regular_file(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Bytes held by the directory's regular files; links, directories and entries
// whose details cannot be read count nothing.
shell::Result<std::uintmax_t> cached_bytes(const fs::path& directory) {
  std::error_code error;
  fs::directory_iterator entries(directory, error);
  if (error) return shell::Error{error.message()};
  std::uintmax_t total = 0;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    struct stat info {};
    // lstat, not stat: a link is not followed, so it counts nothing toward the total.
    if (::lstat(entries->path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) total += info.st_size;
  }
  return total;
}

}  // namespace

fs::path directory(const shell::App& app) { return app.data_dir() / "draft-media"; }

shell::Answer cache_draft_media(CallContext& context, Call& call) {
  const shell::Bytes& bytes = call.binary;
  fs::path cache = directory(context.app);
  if (bytes.empty() || bytes.size() > attachment_limit) return shell::Error{"单个附件须在 6 MiB 以内"};
  std::string id = content_id(bytes);

  std::error_code error;
  fs::create_directories(cache, error);
  if (error) return shell::Error{error.message()};

  // Content addressing: the same bytes are already there, whatever the limit says.
  fs::path target = cache / id;
  if (holds_regular_file(target)) return shell::Json(id);

  auto total = cached_bytes(cache);
  if (!total) return total.error();
  // Example: with 125 MiB cached, a 4 MiB attachment makes 129 MiB and is refused, while a 3 MiB
  // one reaches exactly 128 MiB and fits.
  if (*total + bytes.size() > cache_limit) {
    return shell::Error{"草稿附件缓存已达到 128 MiB，请先导出需要保留的附件"};
  }

  std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto written = files::replace_file(target, data);
  if (!written) return written.error();
  return shell::Json(id);
}

}  // namespace vessa::media
