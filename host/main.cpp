// The host process: builds the application on the desktop shell and runs it,
// or, with --serve, serves the interface as a preview site instead.
#include <malloc.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/app/command_table.h"
#include "core/app/dispatcher.h"
#include "core/app/embedded_assets.h"
#include "core/app/file_menu.h"
#include "core/app/identity.h"
#include "core/app/lifecycle.h"
#include "core/files/open_files.h"
#include "core/app/runtime.h"
#include "shell/gtk/serve_site.h"
#include "shell/shell.h"

namespace {

using vessa::shell::Error;

constexpr std::uint16_t default_preview_port = 1420;

struct Options {
  bool automation = false;
  std::optional<std::uint16_t> serve_port;  // set: serve the preview site, no window
};

std::optional<std::uint16_t> parse_port(std::string_view text) {
  std::uint16_t port = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return port;
}

std::variant<Options, Error> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--automation") {
      options.automation = true;
    } else if (argument == "--serve") {
      options.serve_port = default_preview_port;
      if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--")) {
        options.serve_port = parse_port(argv[++i]);
        if (!options.serve_port) return Error{"invalid port \"" + std::string(argv[i]) + "\""};
      }
    } else {
      return Error{"unknown argument \"" + std::string(argument) + "\""};
    }
  }
  return options;
}

vessa::shell::AppConfig app_config(bool automation) {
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
  };
}

std::optional<Error> run_app(int argc, char** argv, bool automation) {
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
  };
  return vessa::shell::run(argc, argv, app_config(automation), handlers);
}

int fail(const Error& error) {
  std::fprintf(stderr, "启动 Vessa Markdown 失败: %s\n", error.text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Documents pass through worker threads in buffers of megabytes. glibc's
  // sliding threshold would serve them from per-thread arenas after the
  // first free, and those keep the memory after a document is closed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  auto parsed = parse_options(argc, argv);
  if (auto* error = std::get_if<Error>(&parsed)) return fail(*error);
  const auto& options = std::get<Options>(parsed);

  auto error = options.serve_port
                   ? vessa::shell::serve_site(vessa::embedded_assets(), VESSA_REGISTRY_DIR, *options.serve_port)
                   : run_app(argc, argv, options.automation);
  return error ? fail(*error) : 0;
}
