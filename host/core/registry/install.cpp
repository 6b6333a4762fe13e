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
  if (auto* failure = std::get_if<shell::Error>(&url)) return std::move(*failure);

  auto fetched = download(std::get<std::string>(url), cancelled);
  if (auto* failure = std::get_if<shell::Error>(&fetched)) return std::move(*failure);
  const Download& downloaded = std::get<Download>(fetched);
  if (!downloaded.succeeded) return shell::Error{"无法下载插件，请检查目录服务是否可达"};
  if (auto failure = verify(package, downloaded.body)) return std::move(*failure);

  auto path = target(app, package);
  if (auto* failure = std::get_if<shell::Error>(&path)) return std::move(*failure);
  const std::filesystem::path& stored = std::get<std::filesystem::path>(path);
  if (!stored.has_parent_path()) return shell::Error{"插件目录无效"};
  std::error_code error;
  std::filesystem::create_directories(stored.parent_path(), error);
  if (error) return shell::Error{error.message()};

  auto written = files::replace_file(stored, downloaded.body);
  if (!written) return written.error();
  return shell::Json(nullptr);
}

shell::Answer install_formatter(CallContext& context, Call&) {
  auto formatter = package();
  if (auto* failure = std::get_if<shell::Error>(&formatter)) return std::move(*failure);
  return install(context.runtime.cancelled(), context.app, std::get<Package>(formatter), endpoint());
}

}  // namespace vessa::registry
