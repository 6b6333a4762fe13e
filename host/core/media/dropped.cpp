/*
 * Gives each dropped media file a random token, lists the tokens with names and sizes for the
 * page, and later hands back a file's bytes once per token. keep builds the whole new token map
 * before taking the mutex, then swaps it in, so each drop replaces the last. take erases the entry
 * it returns. read_dropped_media spends the token before it opens and checks the file, so a read
 * that fails still spends it.
 */
#include "core/media/dropped.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "core/files/names.h"
#include "core/files/open_files.h"
#include "core/files/system.h"
#include "core/files/utf8.h"
#include "core/json/object.h"
#include "core/media/id.h"
#include "core/media/store.h"

namespace vessa::media {

namespace {

// 128 random bits as hex: the page cannot guess another drop's token.
shell::Result<std::string> new_token() {
  std::array<unsigned char, 16> random{};
  std::size_t filled = 0;
  // getrandom may return fewer bytes than asked. The loop keeps filling from where it stopped and
  // retries a call interrupted by a signal.
  while (filled < random.size()) {
    ssize_t count = ::getrandom(random.data() + filled, random.size() - filled, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return files::system_error(errno);
    filled += static_cast<std::size_t>(count);
  }
  return lower_hex(random);
}

// The name the page shows and stores the attachment under.
std::string name_of(const std::filesystem::path& path) {
  auto named = files::file_name(path);
  // When files::file_name yields nothing, the name falls back to a displayable form of the raw
  // file name.
  if (named) return *named;
  return files::displayable_utf8(path.filename().native());
}

shell::Json size_of(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace

shell::Result<shell::Json> DroppedMedia::keep(const std::vector<std::filesystem::path>& paths) {
  std::map<std::string, std::filesystem::path, std::less<>> kept;
  auto listed = shell::Json::array();
  for (const auto& path : paths) {
    // A token failure ends the whole drop before the lock is taken, so kept_ still holds the
    // previous drop's tokens.
    auto token = new_token();
    if (!token) return token.error();
    shell::Json entry = object_of(3);
    entry["token"] = *token;
    entry["name"] = name_of(path);
    entry["size"] = size_of(path);
    listed.push_back(std::move(entry));
    kept.emplace(std::move(*token), path);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  kept_ = std::move(kept);
  return listed;
}

std::optional<std::filesystem::path> DroppedMedia::take(std::string_view token) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = kept_.find(token);
  if (found == kept_.end()) return std::nullopt;
  auto path = std::move(found->second);
  // Erasing spends the token: a second read with the same token answers unknown_token_text.
  kept_.erase(found);
  return path;
}

shell::Answer read_dropped_media(CallContext& context, Call& call) {
  const std::string& token = call.args.at(0).get_ref<const std::string&>();
  auto path = context.files.dropped_media().take(token);
  if (!path) return shell::Error{std::string(unknown_token_text)};

  // Non-blocking: a dropped FIFO must not hold a worker until a writer comes.
  files::UniqueFd fd(::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return files::system_error(errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return files::system_error(errno);
  if (!S_ISREG(info.st_mode)) return shell::Error{"拖入的不是普通文件"};

  // One byte past the limit is enough for the page to refuse an oversized file.
  auto read = files::read_capped<shell::Bytes>(fd.get(), attachment_limit + 1);
  if (!read) return read.error();
  return std::move(*read);
}

}  // namespace vessa::media
