/*
 * Creates a uniquely named temporary file beside a target, writes and flushes it, then renames it
 * over the target and flushes the directory. The destructor unlinks the file until a rename or
 * move clears its path, so every return before the rename leaves no file behind. Names come from
 * getrandom, with six characters drawn without bias.
 */
#include "core/files/temporary.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <utility>

namespace vessa::files {

namespace {

constexpr int max_attempts = 65'536;
constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Six characters from the alphabet, unbiased: random bytes past the largest
// multiple of 62 are thrown away and drawn again.
shell::Result<std::string> random_suffix() {
  // 256 % 62 is 8, so usable is 248: bytes 248 to 255 are dropped, and each of the 62 characters
  // is left with exactly four byte values.
  constexpr unsigned usable = 256 - 256 % alphabet.size();
  std::string suffix;
  while (suffix.size() < 6) {
    std::array<unsigned char, 16> random{};
    // getrandom may return fewer bytes than asked for, so only the first count of them are used.
    ssize_t count = ::getrandom(random.data(), random.size(), 0);
    if (count < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    for (ssize_t i = 0; i < count && suffix.size() < 6; ++i) {
      if (random[i] < usable) suffix.push_back(alphabet[random[i] % alphabet.size()]);
    }
  }
  return suffix;
}

std::string with_path(int error_number, const std::filesystem::path& path) {
  return system_text(error_number) + ": " + path.string();
}

}  // namespace

shell::Result<TemporaryFile> TemporaryFile::create(const std::filesystem::path& directory) {
  for (int attempt = 0; attempt < max_attempts; ++attempt) {
    auto suffix = random_suffix();
    if (!suffix) return suffix.error();
    std::filesystem::path path = directory / (".tmp" + *suffix);
    // O_EXCL fails with EEXIST on a taken name, including a link, so only a newly created file is
    // ever opened; any other failure ends the attempts.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) return TemporaryFile(UniqueFd(fd), std::move(path));
    if (errno != EEXIST) return shell::Error{with_path(errno, path)};
  }
  return shell::Error{"too many temporary files exist " + directory.string()};
}

TemporaryFile::TemporaryFile(UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : fd_(std::move(other.fd_)), path_(std::exchange(other.path_, {})) {}

TemporaryFile::~TemporaryFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

std::optional<shell::Error> TemporaryFile::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take fewer bytes than asked for; the remainder is written on the next pass of the
    // loop.
    ssize_t count = ::write(fd_.get(), bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return shell::Error{with_path(errno, path_)};
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return std::nullopt;
}

std::optional<shell::Error> TemporaryFile::sync() {
  if (::fsync(fd_.get()) != 0) return system_error(errno);
  return std::nullopt;
}

std::optional<shell::Error> TemporaryFile::rename_over(const std::filesystem::path& target) {
  if (::rename(path_.c_str(), target.c_str()) != 0) return system_error(errno);
  // The new name lives in the directory: flushed, it survives a power cut.
  // A failed flush is not reported: the data is in place, and a failure would
  // have the user retry a save that succeeded.
  sync_directory(path_.parent_path());
  // Clearing the path keeps the destructor from unlinking the name, which now belongs to the
  // target.
  path_.clear();
  return std::nullopt;
}

std::optional<shell::Error> sync_directory(const std::filesystem::path& directory) {
  UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0 || ::fsync(fd.get()) != 0) return system_error(errno);
  return std::nullopt;
}

}  // namespace vessa::files
