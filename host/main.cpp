// The host process: builds the application on the desktop shell and runs it,
// or, with --serve, serves the interface as a preview site instead.
#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "core/app/command_line.h"
#include "core/app/command_table.h"
#include "core/app/data_dir_lock.h"
#include "core/app/dispatcher.h"
#include "core/app/embedded_assets.h"
#include "core/app/file_menu.h"
#include "core/app/identity.h"
#include "core/app/lifecycle.h"
#include "core/app/runtime.h"
#include "core/files/open.h"
#include "core/files/open_files.h"
#include "core/media/drop.h"
#include "shell/gtk/serve_site.h"
#include "shell/shell.h"

namespace {

using vessa::shell::Error;
using vessa::shell::Result;
namespace command_line = vessa::command_line;

constexpr int exit_failure = 1;
constexpr int exit_usage = 2;
constexpr int exit_data_dir_in_use = 3;

vessa::shell::AppConfig app_config(bool automation, std::vector<std::filesystem::path> files) {
  namespace identity = vessa::identity;
  return {
      .identifier = std::string(identity::identifier),
      .product_name = std::string(identity::product_name),
      .window =
          {
              .label = std::string(identity::window_label),
              .title = std::string(identity::product_name),
              .page = std::string(identity::window_page),
              .width = identity::window_width,
              .height = identity::window_height,
              .min_width = identity::window_min_width,
              .min_height = identity::window_min_height,
          },
      .assets = &vessa::embedded_assets(),
      .automation = automation,
      .files = std::move(files),
  };
}

// Against the launch's working directory, as a shell user means them.
Result<std::vector<std::filesystem::path>> absolute_paths(const std::vector<std::string>& files) {
  std::vector<std::filesystem::path> paths;
  for (const auto& file : files) {
    std::error_code failure;
    auto path = std::filesystem::absolute(file, failure);
    if (failure) return Error{file + ": " + failure.message()};
    paths.push_back(path.lexically_normal());
  }
  return paths;
}

int fail(const Error& error) {
  std::fprintf(stderr, "启动 Vessa Markdown 失败: %s\n", error.text.c_str());
  return exit_failure;
}

int run_app(int argc, char** argv, const command_line::Launch& launch) {
  auto paths = absolute_paths(launch.files);
  if (!paths) return fail(paths.error());
  // Taken before anything of the data directory is read or written, and
  // declared first so it is let go only after the runtime's last task.
  std::optional<vessa::DataDirLock> data_dir_lock;
  bool data_dir_in_use = false;
  // The one session registry, empty at start. Declared before the runtime so it
  // outlives the tasks the runtime drains on the way out.
  vessa::OpenFiles files;
  vessa::Runtime runtime;
  // Made on the first call: the dispatcher needs the running application.
  std::optional<vessa::Dispatcher> dispatcher;
  vessa::shell::Handlers handlers{
      .build_menu = vessa::build_menu,
      .on_menu = vessa::lifecycle::on_menu,
      .on_close_requested = vessa::lifecycle::on_close_requested,
      .on_exit_requested = vessa::lifecycle::on_exit_requested,
      .on_invoke =
          [&](vessa::shell::App& app, vessa::shell::Invocation call) {
            if (!dispatcher) dispatcher.emplace(app, runtime, files, vessa::command_table());
            dispatcher->dispatch(std::move(call));
          },
      .on_primary = [&](const std::filesystem::path& data_dir) -> std::optional<Error> {
        auto taken = vessa::DataDirLock::take(data_dir);
        if (auto* error = std::get_if<Error>(&taken)) return Error{data_dir.string() + ": " + error->text};
        if (auto* busy = std::get_if<vessa::DataDirInUse>(&taken)) {
          data_dir_in_use = true;
          return Error{vessa::in_use_text(busy->dir)};
        }
        data_dir_lock.emplace(std::move(std::get<vessa::DataDirLock>(taken)));
        return std::nullopt;
      },
      .on_files_handed =
          [&](vessa::shell::App& app, std::vector<vessa::shell::HandedFile> handed) {
            vessa::files::hand_over(app, files, std::move(handed));
          },
      .on_files_dropped =
          [&](vessa::shell::App& app, vessa::shell::Window& window, vessa::shell::DropPoint at,
              std::vector<vessa::shell::HandedFile> dropped) {
            vessa::media::take_drop(app, window, files, at, std::move(dropped));
          },
  };
  auto config = app_config(launch.automation, std::move(*paths));
  auto error = vessa::shell::run(argc, argv, config, handlers);
  if (data_dir_in_use) {
    std::fprintf(stderr, "%s\n", error->text.c_str());
    return exit_data_dir_in_use;
  }
  return error ? fail(*error) : 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Documents pass through worker threads in buffers of megabytes. glibc's
  // sliding threshold would serve them from per-thread arenas after the
  // first free, and those keep the memory after a document is closed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  auto parsed = command_line::parse(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (auto* usage = std::get_if<command_line::UsageError>(&parsed)) {
    std::fprintf(stderr, "vessa-markdown: %s\n请运行 vessa-markdown --help 查看用法。\n", usage->text.c_str());
    return exit_usage;
  }
  if (std::holds_alternative<command_line::ShowHelp>(parsed)) {
    std::fputs(command_line::help_text().c_str(), stdout);
    return 0;
  }
  if (std::holds_alternative<command_line::ShowVersion>(parsed)) {
    std::fputs(command_line::version_text().c_str(), stdout);
    return 0;
  }
  if (auto* serve = std::get_if<command_line::Serve>(&parsed)) {
    auto error = vessa::shell::serve_site(vessa::embedded_assets(), VESSA_REGISTRY_DIR, serve->port);
    return error ? fail(*error) : 0;
  }
  return run_app(argc, argv, std::get<command_line::Launch>(parsed));
}
