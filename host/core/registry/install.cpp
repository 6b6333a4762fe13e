/*
 * Installs a catalog package. It builds the download URL from the endpoint, fetches the file with
 * curl and checks it with verify. Only then does it write the file under the plugins directory
 * through files::replace_file. Each step returns its error at once, so a failure before the write
 * leaves the disk as it was.
 */
#include <filesystem>
#include <string>
#include <utility>

#include "core/app/runtime.h"
#include "core/files/write.h"
#include "core/registry/registry.h"
#include "core/registry/download.h"
#include "core/registry/target.h"
#include "core/registry/url.h"
#include "core/registry/verify.h"

namespace vessa::registry {

shell::Answer install(std::stop_token cancelled, const shell::App& app, const Package& package,
                      std::string_view base) {
  if (!package.file) return shell::Error{"插件文件名缺失"};
  auto url = registry_url(base, *package.file);
  if (!url) return url.error();

  auto downloaded = download(*url, cancelled);
  if (!downloaded) return downloaded.error();
  // download succeeds whenever curl ran, so a nonzero exit or a killed curl becomes an error here.
  if (!downloaded->succeeded) return shell::Error{"无法下载插件，请检查目录服务是否可达"};
  if (auto failure = verify(package, downloaded->body)) return std::move(*failure);

  auto path = target(app, package);
  if (!path) return path.error();
  const std::filesystem::path& stored = *path;
  // Checked so that parent_path below names a directory to create.
  if (!stored.has_parent_path()) return shell::Error{"插件目录无效"};
  std::error_code error;
  std::filesystem::create_directories(stored.parent_path(), error);
  if (error) return shell::Error{error.message()};

  auto written = files::replace_file(stored, downloaded->body);
  if (!written) return written.error();
  return shell::Json(nullptr);
}

shell::Answer install_formatter(CallContext& context, Call&) {
  auto formatter = package();
  if (!formatter) return formatter.error();
  return install(context.runtime.cancelled(), context.app, *formatter, endpoint());
}

}  // namespace vessa::registry
