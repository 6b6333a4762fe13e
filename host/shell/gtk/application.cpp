#include "application.h"

#include <exception>

#include "asset_scheme.h"
#include "automation.h"
#include "caret_blink.h"
#include "clipboard.h"
#include "core/app/data_dir.h"
#include "core/app/gl_renderer.h"
#include "gl_renderer.h"
#include "handed_files.h"
#include "ipc_scheme.h"
#include "main_thread.h"
#include "origin.h"
#include "web_context.h"
#include "web_view.h"

namespace vessa::shell::gtk {

namespace {

// Under Xvfb and wherever no GPU driver is installed, EGL runs on Mesa's CPU
// rasteriser: compositing there took half the memory of the process tree,
// and several times the CPU when idle.
bool software_gl() {
  const std::optional<std::string> renderer = gl_renderer(gdk_display_get_default());
  return renderer && gl_renderer::is_software(*renderer);
}

}  // namespace

ShellApp::ShellApp(const AppConfig& config, const Handlers& handlers, std::filesystem::path data_dir)
    : config_(config),
      handlers_(handlers),
      data_dir_(std::move(data_dir)),
      // One instance per user and session bus: a later launch hands its files
      // over to this one.
      app_(gtk_application_new(config.identifier.c_str(), G_APPLICATION_HANDLES_OPEN)) {}

std::optional<Error> ShellApp::run(const char* program) {
  register_on_bus();
  if (g_application_get_is_remote(G_APPLICATION(app_.get()))) {
    hand_over(program);
    return std::nullopt;
  }
  if (auto error = handlers_.on_primary(data_dir_)) return error;
  g_signal_connect_swapped(app_.get(), "activate", G_CALLBACK(+[](ShellApp* self) { self->activate(); }), this);
  g_signal_connect(app_.get(), "open", G_CALLBACK(on_open), this);
  // The host takes no command-line arguments of GTK's.
  char* arguments[] = {const_cast<char*>(program), nullptr};
  g_application_run(G_APPLICATION(app_.get()), 1, arguments);
  calls_.wait_all();
  return build_error_;
}

// Without a session bus GApplication carries on alone, and so does this when
// the bus refuses the registration; the data-directory lock then keeps a
// second process off the same files.
void ShellApp::register_on_bus() {
  if (g_application_register(G_APPLICATION(app_.get()), nullptr, nullptr)) return;
  app_.reset(gtk_application_new(config_.identifier.c_str(), G_APPLICATION_NON_UNIQUE));
}

// GApplication sends the files (none: an activation) to the running instance
// and waits until the message has left. The paths are absolute, so none of
// them reads as an option.
void ShellApp::hand_over(const char* program) {
  std::vector<char*> arguments{const_cast<char*>(program)};
  for (const auto& path : config_.files) arguments.push_back(const_cast<char*>(path.c_str()));
  arguments.push_back(nullptr);
  g_application_run(G_APPLICATION(app_.get()), static_cast<int>(arguments.size() - 1), arguments.data());
}

void ShellApp::activate() {
  if (started_) return present();
  started_ = true;
  if (!config_.files.empty()) {
    std::vector<HandedFile> files(config_.files.begin(), config_.files.end());
    handlers_.on_files_handed(*this, std::move(files));
  }
  start();
}

void ShellApp::on_open(GApplication*, GFile** files, gint count, gchar*, ShellApp* self) {
  std::vector<HandedFile> handed;
  for (gint i = 0; i < count; ++i) handed.push_back(handed_file(files[i]));
  self->handlers_.on_files_handed(*self, std::move(handed));
  // Handed over before this instance showed its window: the files wait for it.
  if (self->started_) self->present();
}

void ShellApp::present() {
  if (ShellWindow* main = live_window(config_.window.label)) main->present();
}

void ShellApp::start() {
  // Probed before WebKit starts, which then finds EGL as it was.
  ViewOptions view{.automation = config_.automation, .accelerated_compositing = !software_gl()};
  // Without compositing each frame repaints the whole view, and overlay
  // scrollbars fade out over a second of frames after every scroll: about
  // 250 ms of CPU each time. Classic scrollbars stay still.
  if (!view.accelerated_compositing) g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
  view.caret_blinks = hold_native_caret();
  context_ = create_web_context(data_dir_ / "webkit");
  register_asset_scheme(context_.get(), *config_.assets);
  register_ipc_scheme(context_.get(),
                      {
                          .caller = [this](WebKitWebView* view) { return caller(view); },
                          .dispatch =
                              [this](Invocation call) { handlers_.on_invoke(*this, calls_.track(std::move(call))); },
                      });
  if (config_.automation) {
    allow_automation(context_.get(), g_get_prgname(), [this] {
      ShellWindow* main = live_window(config_.window.label);
      return main ? main->web_view() : nullptr;
    });
  }
  if ((build_error_ = open_window(view))) return g_application_quit(G_APPLICATION(app_.get()));
  // From here the end of the process is decided by exit requests alone.
  g_application_hold(G_APPLICATION(app_.get()));
}

std::optional<Error> ShellApp::open_window(const ViewOptions& view) {
  auto window = std::make_unique<ShellWindow>(app_.get(), config_.window,
                                              create_web_view(context_.get(), view), window_hooks());
  if (auto error = handlers_.build_menu(window->menu_bar())) return error;
  window->show(std::string(app_prefix) + config_.window.page);
  windows_.push_back(std::move(window));
  return std::nullopt;
}

WindowHooks ShellApp::window_hooks() {
  return {
      .close_requested = [this](Window& window, Request& close) { handlers_.on_close_requested(window, close); },
      .destroyed = [this](Window&) { window_destroyed(); },
      .menu_chosen = [this](const std::string& id) { handlers_.on_menu(*this, id); },
      .quit_requested = [this] { request_exit(); },
      .files_dropped =
          [this](Window& window, DropPoint at, std::vector<HandedFile> files) {
            handlers_.on_files_dropped(*this, window, at, std::move(files));
          },
  };
}

Window* ShellApp::window(std::string_view label) { return live_window(label); }

void ShellApp::emit(std::string_view event, const Json& payload) {
  if (!on_main_thread_now())
    return run_on_main_thread([this, event = std::string(event), payload] { emit(event, payload); });
  for (auto& window : windows_)
    if (window->gtk_window()) window->emit(event, payload);
}

bool ShellApp::set_clipboard_text(std::string_view text) { return gtk::set_clipboard_text(text); }

ShellWindow* ShellApp::live_window(std::string_view label) {
  for (auto& window : windows_)
    if (window->gtk_window() && window->label() == label) return window.get();
  return nullptr;
}

// Only the main window's page may call the host.
ShellWindow* ShellApp::caller(WebKitWebView* view) {
  ShellWindow* main = live_window(config_.window.label);
  return main && view && main->web_view() == view ? main : nullptr;
}

void ShellApp::request_exit() {
  Request exit;
  handlers_.on_exit_requested(*this, exit);
  if (!exit.refused()) g_application_quit(G_APPLICATION(app_.get()));
}

void ShellApp::window_destroyed() {
  for (auto& window : windows_)
    if (window->gtk_window()) return;
  request_exit();
}

namespace {

// "Vessa Markdown" → "vessa-markdown": the program name WebDriver sessions
// and window managers see.
std::string program_name(std::string_view product) {
  std::string name;
  for (char c : product) name += c == ' ' ? '-' : g_ascii_tolower(c);
  return name;
}

}  // namespace

}  // namespace vessa::shell::gtk

namespace vessa::shell {

std::optional<Error> run(int argc, char** argv, const AppConfig& config, const Handlers& handlers) {
  g_set_prgname(gtk::program_name(config.product_name).c_str());
  g_set_application_name(config.product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open the display"};
  std::filesystem::path data_dir;
  try {
    data_dir = vessa::data_dir(config.identifier);
  } catch (const std::exception& error) {
    return Error{error.what()};
  }
  gtk::ShellApp app(config, handlers, std::move(data_dir));
  return app.run(argc > 0 ? argv[0] : g_get_prgname());
}

}  // namespace vessa::shell
