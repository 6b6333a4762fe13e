// Reading, removing and finding the stored package.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <utility>

#include "core/files/system.h"
#include "core/files/utf8.h"
#include "core/registry/registry.h"
#include "core/registry/target.h"
#include "core/registry/verify.h"

namespace vessa::registry {

// The stored package must open, fit within package_limit plus one byte, pass verify and be valid
// UTF-8 before it is answered as a JSON string.
shell::Answer read(const shell::App& app, const Package& package) {
  auto path = target(app, package);
  if (!path) return path.error();

  // Non-blocking open, so a FIFO put in its place cannot hold a worker.
  files::UniqueFd fd(::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  // Any open failure, not only a missing file, gives the same not-installed error.
  if (fd.get() < 0) return shell::Error{"请先在插件中心安装格式化文本"};
  // Reading one byte past the limit lets an oversized file show up as such.
  auto text = files::read_capped<std::string>(fd.get(), package_limit + 1);
  if (!text) return text.error();

  // Verified on every read: the file may have changed since it was installed.
  if (auto failure = verify(package, *text)) return std::move(*failure);
  if (!files::is_valid_utf8(*text)) return shell::Error{"插件文本编码无效"};
  return shell::Json(std::move(*text));
}

shell::Answer remove(const shell::App& app, const Package& package) {
  auto path = target(app, package);
  if (!path) return path.error();
  // A file that is already gone counts as removed, so removing twice answers null both times.
  if (::unlink(path->c_str()) != 0 && errno != ENOENT) {
    return files::system_error(errno);
  }
  return shell::Json(nullptr);
}

bool installed(const shell::App& app, const Package& package) {
  auto path = target(app, package);
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file counts as installed, but a directory
  // under that name does not.
  return path && ::stat(path->c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

shell::Answer read_formatter(CallContext& context, Call&) {
  auto formatter = package();
  if (!formatter) return formatter.error();
  return read(context.app, *formatter);
}

shell::Answer remove_formatter(CallContext& context, Call&) {
  auto formatter = package();
  if (!formatter) return formatter.error();
  return remove(context.app, *formatter);
}

shell::Answer formatter_installed(CallContext& context, Call&) {
  auto formatter = package();
  // A catalog that fails to parse answers false, not an error.
  bool found = formatter && installed(context.app, *formatter);
  return shell::Json(found);
}

}  // namespace vessa::registry
